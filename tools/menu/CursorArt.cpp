// Draws the menu's mouse cursor: a 32 x 32 RGBA arrow, white with a dark
// outline, its tip (the hot spot) on the top-left pixel. Written as PNG to
// the path given on the command line.

#include "tools/png/PngEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int SIZE = 32;
constexpr int SAMPLES = 4; // per pixel and axis
constexpr float OUTLINE = 1.6f;

struct Point {
    float x, y;
};

// The arrow, clockwise from the tip.
const Point ARROW[] = {{0.5f, 0.5f}, {0.5f, 23.0f}, {6.0f, 18.0f}, {10.5f, 27.5f},
                       {14.5f, 25.5f}, {10.2f, 16.5f}, {17.5f, 16.5f}};
constexpr int CORNERS = sizeof ARROW / sizeof ARROW[0];

bool inside(float x, float y)
{
    bool in = false;
    for (int i = 0, j = CORNERS - 1; i < CORNERS; j = i++) {
        const Point& a = ARROW[i];
        const Point& b = ARROW[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

float distanceToEdge(float x, float y)
{
    float best = 1e9f;
    for (int i = 0, j = CORNERS - 1; i < CORNERS; j = i++) {
        const Point& a = ARROW[j];
        const Point& b = ARROW[i];
        const float dx = b.x - a.x, dy = b.y - a.y;
        float t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        const float px = a.x + t * dx - x, py = a.y + t * dy - y;
        best = std::fmin(best, std::sqrt(px * px + py * py));
    }
    return best;
}

std::vector<uint8_t> drawArrow()
{
    std::vector<uint8_t> rgba(SIZE * SIZE * 4, 0);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            int fill = 0, edge = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const float px = x + (sx + 0.5f) / SAMPLES, py = y + (sy + 0.5f) / SAMPLES;
                    if (!inside(px, py))
                        continue;
                    if (distanceToEdge(px, py) < OUTLINE)
                        ++edge;
                    else
                        ++fill;
                }
            }
            const int covered = fill + edge;
            if (covered == 0)
                continue;
            uint8_t* pixel = &rgba[(y * SIZE + x) * 4];
            const int shade = 255 * fill / covered;
            pixel[0] = uint8_t(shade);
            pixel[1] = uint8_t(shade);
            pixel[2] = uint8_t(std::fmin(255, shade + 20 * edge / covered));
            pixel[3] = uint8_t(255 * covered / (SAMPLES * SAMPLES));
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s cursor.png\n", argv[0]);
        return 2;
    }
    if (!writePng(argv[1], SIZE, SIZE, drawArrow())) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
