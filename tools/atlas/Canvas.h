#pragma once
// An RGBA picture and grey-level coverage masks, with the few drawing
// operations the HUD artwork needs: anti-aliased rounded boxes, painted
// masks, outlines and soft shadows.

#include <functional>
#include <vector>

struct CColour {
    float r, g, b, a; // straight alpha, 0 to 1
};

// Coverage from 0 to 1 per pixel.
class CMask {
public:
    CMask(int width, int height);

    float at(int x, int y) const;
    void set(int x, int y, float cover) { cover_[y * width + x] = cover; }

    // Coverage grown by `radius` pixels in every direction (an outline).
    CMask dilated(float radius) const;
    // Box-blurred three times: close to a Gaussian of that radius.
    CMask blurred(int radius) const;
    // This mask with `other`'s coverage taken away.
    CMask without(const CMask& other) const;

    int width, height;

private:
    std::vector<float> cover_;
};

// A rounded box of the given edges (pixel units, exclusive right/bottom)
// drawn into a mask of the given size.
CMask roundedBox(int width, int height, float left, float top, float right, float bottom,
                 float radius);

class CCanvas {
public:
    CCanvas(int width, int height);

    // Paints `colourAt(x, y)` through the mask placed with its top-left at
    // (left, top); the colour's alpha is multiplied by the coverage.
    void paint(const CMask& mask, int left, int top,
               const std::function<CColour(int x, int y)>& colourAt);
    void paint(const CMask& mask, int left, int top, const CColour& colour);
    void fill(int left, int top, int width, int height, const CColour& colour);

    // 8-bit RGBA rows, top row first; transparent pixels are black.
    std::vector<unsigned char> rgba() const;

    int width, height;

private:
    void blend(int x, int y, const CColour& colour, float cover);

    // Premultiplied, so that painting over translucent pixels composes.
    std::vector<CColour> pixels_;
};

// Linear blend between two colours, t from 0 to 1.
CColour mix(const CColour& from, const CColour& to, float t);
