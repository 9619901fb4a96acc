/*
 * Turns shapes into coverage masks and composes colours through them onto a picture. A mask holds
 * one value per pixel, and growing, blurring or subtracting returns a new mask of the same size.
 * Painting multiplies the coverage by the colour's alpha and blends the result over what is there.
 * Pixels are stored premultiplied while callers pass straight colours, so blend converts on the
 * way in and rgba on the way out.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Signed distance from a point to a rounded box (negative inside).
float roundedBoxDistance(float px, float py, float cx, float cy, float halfW, float halfH,
                         float radius)
{
    // Measured from a core box that is smaller by the radius on each side. With half sizes 10 and
    // 5 and radius 2, the point 10 right of the centre gives qx = 2 and qy = -3, so the distance
    // is 2 + 0 - 2 = 0, right on the edge.
    float qx = std::fabs(px - cx) - (halfW - radius);
    float qy = std::fabs(py - cy) - (halfH - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - radius;
}

// One pass of a horizontal or vertical running box average.
std::vector<float> boxPass(const std::vector<float>& in, int width, int height, int radius,
                           bool horizontal)
{
    // The result needs its own buffer, because values leaving the window are read again after
    // their position has been written.
    std::vector<float> out(in.size(), 0.0f);
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The divisor stays the full window size near the ends too, so positions outside count as zero
    // and the edges fade.
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        // Maps a step along the line to a cell, so one loop serves rows and columns.
        auto index = [&](int i) { return horizontal ? line * width + i : i * width + line; };
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length)
                sum += in[index(i)];
        for (int i = 0; i < length; ++i) {
            out[index(i)] = sum * scale;
            // Slides the window to i + 1 by one subtraction and one addition, so the cost does not
            // grow with the radius. With radius 1, the row 0, 0, 3, 0 becomes 0, 1, 1, 1.
            int leaving = i - radius, entering = i + radius + 1;
            if (leaving >= 0)
                sum -= in[index(leaving)];
            if (entering < length)
                sum += in[index(entering)];
        }
    }
    return out;
}

} // namespace

CMask::CMask(int width, int height) : width(width), height(height), cover_(width * height, 0.0f) {}

// Reading outside the mask gives zero, which lets neighbourhood loops run over the edge. set has
// no such check, so its callers must stay inside.
float CMask::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0.0f;
    return cover_[y * width + x];
}

CMask CMask::dilated(float radius) const
{
    CMask out(width, height);
    // Each pixel looks at a square of (2 * reach + 1) cells a side, so a radius of 3.5 means 81
    // reads per pixel.
    const int reach = int(std::ceil(radius));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    // Soft rim: neighbours near the radius count partly.
                    float weight = clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
                    // Takes the strongest weighted neighbour instead of a sum, so coverage cannot
                    // build up past its source. With radius 1.5 a direct neighbour weighs 1, a
                    // diagonal one 0.59 and one 2 pixels away 0.
                    best = std::max(best, at(x + dx, y + dy) * weight);
                }
            out.set(x, y, best);
        }
    return out;
}

CMask CMask::blurred(int radius) const
{
    CMask out(width, height);
    std::vector<float> data = cover_;
    // Three rounds of radius 2 spread coverage up to 6 pixels, and the mask border cuts off
    // whatever goes beyond.
    for (int pass = 0; pass < 3; ++pass) {
        data = boxPass(data, width, height, radius, true);
        data = boxPass(data, width, height, radius, false);
    }
    out.cover_ = data;
    return out;
}

CMask CMask::without(const CMask& other) const
{
    CMask out(width, height);
    // Partial coverage subtracts too: 1 minus 0.4 leaves 0.6, which keeps the inner edge of a ring
    // smooth.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.set(x, y, clamp01(at(x, y) - other.at(x, y)));
    return out;
}

CMask roundedBox(int width, int height, float left, float top, float right, float bottom,
                 float radius)
{
    CMask mask(width, height);
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    const float halfW = (right - left) * 0.5f, halfH = (bottom - top) * 0.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float d = roundedBoxDistance(x + 0.5f, y + 0.5f, cx, cy, halfW, halfH, radius);
            // Coverage falls from 1 to 0 across one pixel around the edge. For a straight left
            // edge at 10, pixel 10 has its centre at distance -0.5 and gets 1, while pixel 9 gets
            // 0.
            mask.set(x, y, clamp01(0.5f - d));
        }
    return mask;
}

CCanvas::CCanvas(int width, int height)
    : width(width), height(height), pixels_(width * height, CColour{0, 0, 0, 0})
{
}

void CCanvas::blend(int x, int y, const CColour& colour, float cover)
{
    // Shapes may hang over the canvas; the parts outside are dropped here.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    float a = clamp01(colour.a * cover);
    if (a <= 0.0f)
        return;
    CColour& p = pixels_[y * width + x];
    float keep = 1.0f - a;
    // Half-opaque red over an empty pixel stores red 0.5 and alpha 0.5; painting it again gives
    // 0.75 for both.
    p.r = colour.r * a + p.r * keep;
    p.g = colour.g * a + p.g * keep;
    p.b = colour.b * a + p.b * keep;
    p.a = a + p.a * keep;
}

void CCanvas::paint(const CMask& mask, int left, int top,
                    const std::function<CColour(int x, int y)>& colourAt)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float cover = mask.at(x, y);
            // The callback gets canvas positions, not mask positions, and runs only where the mask
            // has coverage.
            if (cover > 0.0f)
                blend(left + x, top + y, colourAt(left + x, top + y), cover);
        }
}

void CCanvas::paint(const CMask& mask, int left, int top, const CColour& colour)
{
    paint(mask, left, top, [&](int, int) { return colour; });
}

void CCanvas::fill(int left, int top, int w, int h, const CColour& colour)
{
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            blend(x, y, colour, 1.0f);
}

std::vector<unsigned char> CCanvas::rgba() const
{
    std::vector<unsigned char> out(pixels_.size() * 4);
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); };
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const CColour& p = pixels_[i];
        // Red 0.5 with alpha 0.5 returns to 1.0 and is written as 255. A fully transparent pixel
        // uses 0 as its factor, which avoids dividing by zero and leaves it black.
        float unpremultiply = p.a > 0.0f ? 1.0f / p.a : 0.0f;
        out[i * 4 + 0] = byte(p.r * unpremultiply);
        out[i * 4 + 1] = byte(p.g * unpremultiply);
        out[i * 4 + 2] = byte(p.b * unpremultiply);
        out[i * 4 + 3] = byte(p.a);
    }
    return out;
}

CColour mix(const CColour& from, const CColour& to, float t)
{
    // Gradients rely on this clamp: rows beyond either end keep the end colour.
    t = clamp01(t);
    return CColour{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                   from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}
