/*
 * Lays noise-based metal, plating and stripes on a canvas and draws markings at positions given in
 * a mesh's own x and z. CBodyPainter turns those into pixels of one rectangular region, using
 * bounds it copies from gMeshBounds when built, so the mesh must be registered there first. The
 * bottom strip of the region is kept apart as a side band. hull replaces every pixel of the
 * region, so it has to run before the markings that go on top. textSection reads from gDataDir,
 * which must be set by then.
 */
#include "tools/assets/TexturePaint.h"
#include "tools/png/PngEncoder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

void savePicture(const std::string& name, const CCanvas& picture, bool withAlpha)
{
    // The channel count and the bytes both follow withAlpha; they must agree or the encoder would
    // misread the rows.
    storeMember(name, encodePng(picture.width(), picture.height(), withAlpha ? 4 : 3,
                                 picture.bytes(withAlpha)));
}

void paintMetal(CCanvas& c, const CColour& base, unsigned seed, float grain)
{
    // Eight noise units span the canvas in each direction, so the mottling keeps its proportions
    // at every texture size.
    const float sx = 8.0f / float(c.width()), sy = 8.0f / float(c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const float n = fractalNoise(x * sx, y * sy, 4, seed) - 0.5f;
            // The brush noise moves slowly along x and quickly along y, which stretches it into
            // horizontal streaks.
            const float brush = valueNoise(x * 0.02f, y * 0.9f, seed + 7) - 0.5f;
            // Both noises are centred on zero, so the base colour stays the average. With grain
            // 0.12, n = 0.5 and brush = 0.5, k is 1 + 0.12 * 1.05 = 1.126.
            const float k = 1 + grain * (n * 1.6f + brush * 0.5f);
            c.at(x, y) = CColour(base.r * k, base.g * k, base.b * k, base.a);
        }
}

void paintPanels(CCanvas& c, float cellX, float cellY, const CColour& line, unsigned seed)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const int col = int(x / cellX), row = int(y / cellY);
            // Some plates are split in two, so the plating does not read as a grid.
            const bool split = hashUnit(unsigned(col), unsigned(row), seed) < 0.35f;
            const float fx = std::fmod(float(x), cellX), fy = std::fmod(float(y), cellY);
            // A split plate is measured as two stacked plates of half the height, so the middle
            // gets a seam as well.
            const float fy2 = split ? std::fmod(fy, cellY * 0.5f) : fy;
            const float h = split ? cellY * 0.5f : cellY;
            // Distance to the nearest plate edge. With a cell 32 pixels wide, columns 31, 32 and
            // 33 give 1, 0 and 1 and fall in the seam, while 30 and 34 give 2 and take the faint
            // highlight.
            const float d = std::min(std::min(fx, cellX - fx), std::min(fy2, h - fy2));
            CColour& p = c.at(x, y);
            // Doubling the row leaves a free number for the lower half of a split plate, so each
            // half can get its own shade. The shade goes on before the seam, which stays evenly
            // coloured.
            p = p.scaled(0.94f + 0.12f * hashUnit(unsigned(col), unsigned(row * 2 + (split && fy > h)), seed + 1));
            if (d < 1.2f)
                c.blend(x, y, line, 0.8f);
            else if (d < 3)
                c.blend(x, y, CColour(1, 1, 1, 0.05f), 1);
        }
}

void paintHazard(CCanvas& c, float x0, float y0, float x1, float y1, const CColour& a,
                 const CColour& b, float stripe)
{
    for (int y = int(y0); y < int(y1); ++y)
        for (int x = int(x0); x < int(x1); ++x) {
            // The box may hang over the canvas. Dropping negative positions also keeps x + y from
            // going below zero, where fmod would turn negative.
            if (x < 0 || y < 0 || x >= c.width() || y >= c.height())
                continue;
            // x + y is constant along a diagonal. With stripe 10, sums 0 to 9 take colour a, 10 to
            // 19 take b, and 20 starts again with a.
            const float t = std::fmod(float(x + y) / stripe, 2.0f);
            c.blend(x, y, t < 1 ? a : b, 1);
        }
}

// The u and v values are fractions of the canvas, and so is sideBand: it is a share of the canvas
// height, not of the region's. The painter keeps a reference, so the canvas must outlive it.
CBodyPainter::CBodyPainter(CCanvas& c, const std::string& mesh, float u0, float v0, float u1,
                           float v1, float sideBand)
    : canvas(c), rx0(u0 * c.width()), ry0(v0 * c.height()), rx1(u1 * c.width()),
      ry1(v1 * c.height()), band(sideBand * c.height())
{
    auto found = gMeshBounds.find(mesh);
    if (found == gMeshBounds.end())
        throw std::runtime_error("no bounds for " + mesh);
    bounds = found->second;
}

float CBodyPainter::px(float x) const
{
    // The shift moves x into the frame of the stored bounds before scaling. With bounds -2 to 2,
    // no shift and a region from 0 to 256, x = 1 lands on pixel 192.
    x += bounds.shift.x;
    return rx0 + (rx1 - rx0) * (x - bounds.minimum.x) / (bounds.maximum.x - bounds.minimum.x);
}

float CBodyPainter::py(float z) const
{
    z += bounds.shift.z;
    // Only the rows above the side band are used; the smallest z lands on the top row.
    return ry0 + (ry1 - band - ry0) * (z - bounds.minimum.z) / (bounds.maximum.z - bounds.minimum.z);
}

float CBodyPainter::unit() const
{
    return (rx1 - rx0) / (bounds.maximum.x - bounds.minimum.x);
}

void CBodyPainter::region(float& x0, float& y0, float& x1, float& y1) const
{
    x0 = rx0;
    y0 = ry0;
    x1 = rx1;
    y1 = ry1;
}

void CBodyPainter::sideBandRect(float& x0, float& y0, float& x1, float& y1) const
{
    x0 = rx0;
    y0 = ry1 - band;
    x1 = rx1;
    y1 = ry1;
}

void CBodyPainter::fillRect(float x0, float z0, float x1, float z1, const CColour& c, float radius)
{
    canvas.fill(boxShape(px(x0), py(z0), px(x1), py(z1), radius * unit()), c, BLEND_OVER, rx0, ry0,
                rx1, ry1 - band);
}

void CBodyPainter::fillCircle(float x, float z, float r, const CColour& c)
{
    // Ratio of the z scale to the x scale. At 64 pixels per unit in x and 32 in z it is 0.5, so a
    // circle of radius 1 becomes 64 pixels wide and 32 high from its centre and looks round on the
    // mesh.
    const float sy = (ry1 - band - ry0) / (bounds.maximum.z - bounds.minimum.z) / unit();
    const float cx = px(x), cy = py(z), rr = r * unit();
    canvas.fill([=](float X, float Y) { return std::hypot(X - cx, (Y - cy) / sy) - rr; }, c,
                BLEND_OVER, rx0, ry0, rx1, ry1 - band);
}

void CBodyPainter::fillPolygon(const std::vector<float>& xz, const CColour& c)
{
    std::vector<float> p;
    // Values are read as x, z pairs; a leftover single value at the end is ignored.
    for (size_t i = 0; i + 1 < xz.size(); i += 2) {
        p.push_back(px(xz[i]));
        p.push_back(py(xz[i + 1]));
    }
    canvas.fill(polygonShape(p), c, BLEND_OVER, rx0, ry0, rx1, ry1 - band);
}

void CBodyPainter::glowCircle(float x, float z, float r, float radius, const CColour& c)
{
    const float cx = px(x), cy = py(z), rr = r * unit(), gr = radius * unit();
    for (int Y = int(ry0); Y < int(ry1 - band); ++Y)
        for (int X = int(rx0); X < int(rx1); ++X) {
            // Zero anywhere inside r, so the disc itself gets full strength and the falloff starts
            // at its rim.
            const float d = std::max(0.0f, std::hypot(X + 0.5f - cx, Y + 0.5f - cy) - rr);
            // Strength drops to about 0.37 one glow radius from the rim and passes the 0.01
            // cut-off near 4.6 radii. radius divides here, so it must be above zero.
            const float k = std::exp(-d / gr);
            if (k > 0.01f)
                canvas.blend(X, Y, c, k, BLEND_ADD);
        }
}

void CBodyPainter::line(float x0, float z0, float x1, float z1, float width, const CColour& c)
{
    canvas.fill(segmentShape(px(x0), py(z0), px(x1), py(z1), width * unit() * 0.5f), c, BLEND_OVER,
                rx0, ry0, rx1, ry1 - band);
}

void CBodyPainter::ring(float x, float z, float r, float width, const CColour& c)
{
    canvas.fill(ringShape(px(x), py(z), r * unit(), width * unit() * 0.5f), c, BLEND_OVER, rx0, ry0,
                rx1, ry1 - band);
}

void CBodyPainter::hull(const CColour& base, const CColour& seam, unsigned seed, float cell,
                        const CColour& lights)
{
    const int w = int(rx1 - rx0), h = int(ry1 - ry0);
    // Painting on a canvas of the region's own size starts the plate grid and the noise at the
    // region's corner, wherever the region lies.
    CCanvas part(w, h);
    paintMetal(part, base, seed);
    paintPanels(part, cell, cell * 0.75f, seam, seed);
    // Side band: darker plating with a row of lights.
    const int bandTop = int(h - band);
    for (int y = bandTop; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            CColour& p = part.at(x, y);
            p = p.scaled(0.7f);
            const float t = float(y - bandTop) / band;
            // A seam-coloured stripe along the middle 16% of the band: with a band of 32 rows,
            // rows 14 to 18.
            if (std::fabs(t - 0.5f) < 0.08f)
                p = mix(p, seam, 0.8f);
        }
    // cell is the step of this loop, so it must be above zero. The lights sit half a cell apart,
    // 30% down the band, above the stripe.
    for (float x = cell * 0.5f; x < w; x += cell * 0.5f)
        part.fill(circleShape(x, bandTop + band * 0.3f, std::max(1.5f, band * 0.08f)), lights,
                  BLEND_ADD);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            canvas.at(int(rx0) + x, int(ry0) + y) = part.at(x, y);
}

std::vector<std::string> textSection(const std::string& name)
{
    std::ifstream in(gDataDir + "/texts.txt");
    if (!in)
        throw std::runtime_error("cannot read texts.txt");
    std::vector<std::string> lines;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '#')
            continue;
        if (!line.empty() && line[0] == '[') {
            // The whole line must equal the bracketed name. Any other header ends the section,
            // sections with the same name are joined, and an unknown name gives an empty list.
            inSection = line == "[" + name + "]";
            continue;
        }
        if (inSection && !line.empty())
            lines.push_back(line);
    }
    return lines;
}
