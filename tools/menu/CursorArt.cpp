// Draws the menu's mouse cursor: a 32 x 32 RGBA arrow, white with a dark
// outline, its tip (the hot spot) on the top-left pixel. Written as PNG to
// the path given on the command line.

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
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

void putBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBigEndian(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < SIZE; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + y * SIZE * 4, rgba.begin() + (y + 1) * SIZE * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, SIZE);
    putBigEndian(header, SIZE);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s cursor.png\n", argv[0]);
        return 2;
    }
    if (!writePng(argv[1], drawArrow())) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
