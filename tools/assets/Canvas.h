#pragma once
// A floating-point RGBA picture with anti-aliased shape painting, used to
// paint every texture of the game before it is written as PNG.

#include <functional>
#include <string>
#include <vector>

struct CColour {
    float r = 0, g = 0, b = 0, a = 1;
    CColour() = default;
    CColour(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    CColour withAlpha(float alpha) const { return CColour(r, g, b, alpha); }
    CColour scaled(float k) const { return CColour(r * k, g * k, b * k, a); }
};

CColour mix(const CColour& a, const CColour& b, float t);
CColour hexColour(unsigned rgb, float alpha = 1);

// Signed distance of a point to a shape: negative inside, in pixels.
using ShapeDistance = std::function<float(float x, float y)>;

enum BlendMode { BLEND_OVER, BLEND_ADD };

// A single-channel coverage picture, for text and blurred glows.
class CMask {
public:
    CMask(int width, int height);
    int width() const { return w; }
    int height() const { return h; }
    float& at(int x, int y) { return data[y * w + x]; }
    float at(int x, int y) const { return data[y * w + x]; }
    // Three box blurs of the given radius approximate a gaussian.
    CMask blurred(int radius) const;

private:
    int w, h;
    std::vector<float> data;
};

class CCanvas {
public:
    CCanvas(int width, int height, CColour fill = CColour(0, 0, 0, 0));
    int width() const { return w; }
    int height() const { return h; }
    CColour& at(int x, int y) { return data[y * w + x]; }
    const CColour& at(int x, int y) const { return data[y * w + x]; }

    // Every pixel takes colour(x, y) (pixel centres at +0.5).
    void shadeAll(const std::function<CColour(float x, float y)>& colour);
    // Blends `colour(x, y)` with the given coverage over the box x0..x1, y0..y1.
    void blend(int x, int y, const CColour& colour, float coverage, BlendMode mode = BLEND_OVER);

    // Fills the inside of a shape (anti-aliased along its edge).
    void fill(const ShapeDistance& shape, const CColour& colour, BlendMode mode = BLEND_OVER,
              float x0 = -1e9f, float y0 = -1e9f, float x1 = 1e9f, float y1 = 1e9f);
    // Same with a colour that varies across the shape.
    void fillShaded(const ShapeDistance& shape, const std::function<CColour(float, float)>& colour,
                    BlendMode mode = BLEND_OVER);
    // Paints a band of the given width centred on the shape's outline.
    void stroke(const ShapeDistance& shape, float width, const CColour& colour,
                BlendMode mode = BLEND_OVER);
    // Adds light falling off outside the shape over `radius` pixels.
    void glow(const ShapeDistance& shape, float radius, const CColour& colour);
    // Composites a coverage mask (offset by dx, dy) in one colour.
    void composite(const CMask& mask, const CColour& colour, BlendMode mode = BLEND_OVER,
                   int dx = 0, int dy = 0);
    // Multiplies every pixel's alpha by the mask value.
    void multiplyAlpha(const CMask& mask);

    // 8-bit RGBA or RGB rows, top row first.
    std::vector<unsigned char> bytes(bool withAlpha) const;

private:
    int w, h;
    std::vector<CColour> data;
};

// Shapes in pixel coordinates.
ShapeDistance circleShape(float cx, float cy, float r);
ShapeDistance ringShape(float cx, float cy, float r, float halfWidth);
ShapeDistance boxShape(float x0, float y0, float x1, float y1, float radius = 0);
ShapeDistance segmentShape(float ax, float ay, float bx, float by, float halfWidth);
ShapeDistance polygonShape(const std::vector<float>& xy);
ShapeDistance unionShape(const ShapeDistance& a, const ShapeDistance& b);
ShapeDistance subtractShape(const ShapeDistance& a, const ShapeDistance& b);

// Deterministic value noise in 0..1, and a few octaves of it.
float valueNoise(float x, float y, unsigned seed);
float fractalNoise(float x, float y, int octaves, unsigned seed);
// A repeatable pseudo-random number in 0..1 for an integer key.
float hashUnit(unsigned a, unsigned b = 0, unsigned c = 0);
