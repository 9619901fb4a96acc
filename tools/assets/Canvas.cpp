/*
 * Paints floating-point RGBA pictures by asking a shape function, at pixel centres, how far each
 * point lies from an outline. The shape builders return closures that hold their own copies of the
 * parameters; fill turns the distance into coverage and hands it to blend, which the stroke, glow
 * and mask painting also end in. shadeAll and multiplyAlpha write pixels directly instead. Colours
 * are kept with straight, not premultiplied, alpha until bytes clamps and rounds them. The noise
 * functions depend on their arguments alone, so a seed gives the same picture on each run.
 */
#include "tools/assets/Canvas.h"

#include <algorithm>
#include <cmath>

// t is not clamped: values outside 0..1 run past a or b, so callers clamp it where that matters.
CColour mix(const CColour& a, const CColour& b, float t)
{
    return CColour(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                   a.a + (b.a - a.a) * t);
}

CColour hexColour(unsigned rgb, float alpha)
{
    return CColour(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
                   alpha);
}

CMask::CMask(int width, int height) : w(width), h(height), data(size_t(width) * height, 0.0f) {}

// Each pass blurs the rows of a into b, then the columns of b back into a, so a holds the result
// after every pass. A running sum keeps the cost per pixel independent of the radius. Samples
// beyond a side repeat the edge value.
CMask CMask::blurred(int radius) const
{
    CMask a = *this;
    if (radius <= 0)
        return a;
    CMask b(w, h);
    const float norm = 1.0f / float(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += a.at(std::clamp(x, 0, w - 1), y);
            for (int x = 0; x < w; ++x) {
                b.at(x, y) = sum * norm;
                // Slides the window one pixel: with radius 2 at x = 5 it covers 3..7, so 8 comes
                // in and 3 drops out.
                sum += a.at(std::min(x + radius + 1, w - 1), y) - a.at(std::max(x - radius, 0), y);
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += b.at(x, std::clamp(y, 0, h - 1));
            for (int y = 0; y < h; ++y) {
                a.at(x, y) = sum * norm;
                sum += b.at(x, std::min(y + radius + 1, h - 1)) - b.at(x, std::max(y - radius, 0));
            }
        }
    }
    return a;
}

CCanvas::CCanvas(int width, int height, CColour fill)
    : w(width), h(height), data(size_t(width) * height, fill)
{
}

// The callback may read the pixel it is about to replace, since int(x + 0.5) is x again; pixels
// before it in row order already hold their new colour.
void CCanvas::shadeAll(const std::function<CColour(float, float)>& colour)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(x, y) = colour(x + 0.5f, y + 0.5f);
}

// Pixels off the canvas are dropped here, which lets callers paint past the edges without checks
// of their own.
void CCanvas::blend(int x, int y, const CColour& c, float coverage, BlendMode mode)
{
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0)
        return;
    CColour& d = at(x, y);
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    // Adding raises the alpha as well, so light painted on a transparent pixel becomes visible.
    if (mode == BLEND_ADD) {
        d.r = std::min(1.0f, d.r + c.r * a);
        d.g = std::min(1.0f, d.g + c.g * a);
        d.b = std::min(1.0f, d.b + c.b * a);
        d.a = std::min(1.0f, d.a + a);
        return;
    }
    // With alpha 0.5 over a pixel of alpha 0.5, outA is 0.75 and the new colour weighs 0.5 / 0.75,
    // two thirds. Dividing by outA keeps the stored colour unpremultiplied, and the test below
    // guards that division.
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) {
        d = CColour(0, 0, 0, 0);
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void CCanvas::fill(const ShapeDistance& shape, const CColour& colour, BlendMode mode, float x0,
                   float y0, float x1, float y1)
{
    const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    const int ix1 = std::min(w, int(std::ceil(x1))), iy1 = std::min(h, int(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            // A centre exactly on the outline gets half coverage, and half a pixel to either side
            // reaches 1 or 0, so the edge is one pixel soft.
            blend(x, y, colour, std::clamp(0.5f - d, 0.0f, 1.0f), mode);
        }
}

void CCanvas::fillShaded(const ShapeDistance& shape,
                         const std::function<CColour(float, float)>& colour, BlendMode mode)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0)
                blend(x, y, colour(x + 0.5f, y + 0.5f), cover, mode);
        }
}

void CCanvas::stroke(const ShapeDistance& shape, float width, const CColour& colour, BlendMode mode)
{
    fill([&](float x, float y) { return std::fabs(shape(x, y)) - width * 0.5f; }, colour, mode);
}

// The distance is held at zero inside, so the whole interior gets the full colour, not just the
// rim. The cutoff at 0.004 ends the glow about 5.5 radii out.
void CCanvas::glow(const ShapeDistance& shape, float radius, const CColour& colour)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::max(0.0f, shape(x + 0.5f, y + 0.5f));
            const float k = std::exp(-d / radius);
            if (k > 0.004f)
                blend(x, y, colour, k, BLEND_ADD);
        }
}

void CCanvas::composite(const CMask& mask, const CColour& colour, BlendMode mode, int dx, int dy)
{
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.at(x, y) > 0)
                blend(x + dx, y + dy, colour, mask.at(x, y), mode);
}

void CCanvas::multiplyAlpha(const CMask& mask)
{
    for (int y = 0; y < h && y < mask.height(); ++y)
        for (int x = 0; x < w && x < mask.width(); ++x)
            at(x, y).a *= mask.at(x, y);
}

std::vector<unsigned char> CCanvas::bytes(bool withAlpha) const
{
    std::vector<unsigned char> out;
    out.reserve(size_t(w) * h * (withAlpha ? 4 : 3));
    auto byte = [](float v) { return (unsigned char)std::lround(std::clamp(v, 0.0f, 1.0f) * 255); };
    for (const CColour& c : data) {
        out.push_back(byte(c.r));
        out.push_back(byte(c.g));
        out.push_back(byte(c.b));
        if (withAlpha)
            out.push_back(byte(c.a));
    }
    return out;
}

ShapeDistance circleShape(float cx, float cy, float r)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

ShapeDistance ringShape(float cx, float cy, float r, float halfWidth)
{
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}

// The half extents shrink by the radius, which is taken off again at the end to round the corners.
// For a box 0..10 with radius 2 the centre gives -3 - 2 = -5, and the square corner (10, 10) gives
// about 0.83, outside.
ShapeDistance boxShape(float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = std::fabs(x1 - x0) * 0.5f - radius, hy = std::fabs(y1 - y0) * 0.5f - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f)
               - radius;
    };
}

ShapeDistance segmentShape(float ax, float ay, float bx, float by, float halfWidth)
{
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // Clamping t gives the segment round ends; a zero-length one becomes a disc.
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - halfWidth;
    };
}

ShapeDistance polygonShape(const std::vector<float>& xy)
{
    return [xy](float x, float y) {
        const size_t n = xy.size() / 2;
        float best = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
            const float ex = bx - ax, ey = by - ay, px = x - ax, py = y - ay;
            const float len2 = ex * ex + ey * ey;
            const float t = len2 > 0 ? std::clamp((px * ex + py * ey) / len2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, std::hypot(px - ex * t, py - ey * t));
            // Counts crossings of a ray to the right (even-odd rule). The uneven comparison counts
            // a shared vertex once and also means ey is not zero when it divides.
            if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

ShapeDistance unionShape(const ShapeDistance& a, const ShapeDistance& b)
{
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

ShapeDistance subtractShape(const ShapeDistance& a, const ShapeDistance& b)
{
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

float hashUnit(unsigned a, unsigned b, unsigned c)
{
    unsigned h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly, so the result stays below 1.
    return (h & 0xFFFFFF) / float(0x1000000);
}

float valueNoise(float x, float y, unsigned seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    // The smoothed weights have zero slope at lattice points, which hides the grid lines.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto v = [&](int i, int j) { return hashUnit(unsigned(ix + i), unsigned(iy + j), seed); };
    const float a = v(0, 0) + (v(1, 0) - v(0, 0)) * sx;
    const float b = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
    return a + (b - a) * sy;
}

// Dividing by the summed amplitudes keeps the result in 0..1, so octaves must be at least 1.
float fractalNoise(float x, float y, int octaves, unsigned seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + unsigned(i) * 101u) * amp;
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}
