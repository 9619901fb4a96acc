#pragma once
// Shared painting helpers of the texture generators: saving, metal and
// panel surfaces, and a painter that works in a mesh's own top-view
// coordinates so that markings land on the geometry they belong to.

#include "tools/assets/AssetStore.h"
#include "tools/assets/Canvas.h"
#include "tools/assets/FontFace.h"

#include <string>
#include <vector>

void savePicture(const std::string& name, const CCanvas& picture, bool withAlpha);

// Brushed, slightly mottled metal in the colour `base`.
void paintMetal(CCanvas& c, const CColour& base, unsigned seed, float grain = 0.12f);
// Darker seam lines every `cellX` x `cellY` pixels, with rivets.
void paintPanels(CCanvas& c, float cellX, float cellY, const CColour& line, unsigned seed);
// Diagonal hazard stripes over the box.
void paintHazard(CCanvas& c, float x0, float y0, float x1, float y1, const CColour& a,
                 const CColour& b, float stripe);

// Paints into the texture region of one mesh (see CShapeBuilder::mapBody).
class CBodyPainter {
public:
    CBodyPainter(CCanvas& canvas, const std::string& mesh, float u0 = 0, float v0 = 0,
                 float u1 = 1, float v1 = 1, float sideBand = 0.125f);
    // Pixel of the top view at model (x, z).
    float px(float x) const;
    float py(float z) const;
    // Pixels per model unit (x direction).
    float unit() const;
    // The whole region, its top view and its side band, in pixels.
    void region(float& x0, float& y0, float& x1, float& y1) const;
    void sideBandRect(float& x0, float& y0, float& x1, float& y1) const;

    void fillRect(float x0, float z0, float x1, float z1, const CColour& c, float radius = 0);
    void fillCircle(float x, float z, float r, const CColour& c);
    void fillPolygon(const std::vector<float>& xz, const CColour& c);
    void glowCircle(float x, float z, float r, float radius, const CColour& c);
    void line(float x0, float z0, float x1, float z1, float width, const CColour& c);
    void ring(float x, float z, float r, float width, const CColour& c);
    // Metal over the whole region with panel seams, and a side band of
    // darker panels with a row of small lights.
    void hull(const CColour& base, const CColour& seam, unsigned seed, float cell,
              const CColour& lights);

    CCanvas& canvas;

private:
    float rx0, ry0, rx1, ry1, band;
    CMeshBounds bounds;
};

// The generators of the texture families; they may run side by side.
void generateEffectTextures();
void generateInterfaceTextures();
void generateBodyTextures();
// The floors, walls and numbered floors of one level group (1 to 5).
void generateFloorTextures(int group);

// Lines of a section of data/assets/texts.txt.
std::vector<std::string> textSection(const std::string& name);
