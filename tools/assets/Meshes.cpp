// Every mesh of the archives. Models face -z, up is +y, right is +x. They
// are built at the size the game shows them (world units), so the offsets
// the game code uses (guns, pods, pivots) can be read off directly; only
// the proportions reach the game, which rescales from the x extent.

#include "tools/assets/AssetStore.h"
#include "tools/assets/Canvas.h"
#include "tools/assets/FontFace.h"
#include "tools/assets/MeshExport.h"

#include <OgreMath.h>

#include <cmath>
#include <map>

namespace {

// A ring in a plane of constant z, for bodies lofted along their length.
Ring ringXY(float rx, float ry, float z, int n, float cx = 0, float cy = 0, float phase = 0)
{
    Ring r;
    for (int i = 0; i < n; ++i) {
        // The angle runs from +x toward +y. With n = 8 and a phase of PI / 8 the corners sit at
        // 22.5, 67.5 degrees and so on, which puts flat sides at the top and flanks. The reach is
        // then rx * cos(22.5°), so a radius of 10 spans 9.24 either way, not 10.
        const float a = phase + Ogre::Math::TWO_PI * float(i) / float(n);
        r.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a), z);
    }
    return r;
}

// The middle of the bounding box, not the average of the vertices: one long gun barrel on one end
// moves it as much as a solid hull would.
Vector3 centreOf(const CShapeBuilder& b)
{
    return (b.minimum() + b.maximum()) * 0.5f;
}

// Carries the centring shift from a builder to store(), which records it beside the bounds. Set it
// after the previous mesh has been stored and before the next store() call. A builder that leaves
// it alone gets a zero shift recorded.
Vector3 gLastShift = Vector3::ZERO;

void store(CShapeBuilder& b, const std::string& mesh, const std::string& material,
           const CSkeletonSpec* skeleton = nullptr)
{
    gMeshBounds[mesh] = {b.minimum(), b.maximum(), gLastShift};
    // Cleared once recorded, or the next mesh that sets no shift, such as the turret of boss4(),
    // would be recorded with this one's.
    gLastShift = Vector3::ZERO;
    CMeshFiles files = serialiseMesh(b, mesh, material, skeleton);
    storeMember(mesh, files.mesh);
    if (skeleton)
        storeMember(skeleton->name, files.skeleton);
}

// An opaque body of play, which the camera sees from above: what its parts
// enclose is left out, and its triangles go highest first.
void storeBody(CShapeBuilder& b, const std::string& mesh, const std::string& material,
               const CSkeletonSpec* skeleton = nullptr)
{
    // Both steps have to come before store(), which serialises the builder at once. Callers finish
    // moving and mapping the mesh first, since nothing done to the builder afterwards reaches the
    // file.
    b.leaveOutEnclosed();
    b.orderHighestFirst();
    store(b, mesh, material, skeleton);
}

// Centres the bounds on the origin, then lays the texture region on.
void centreAndMap(CShapeBuilder& b, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
{
    // The shift is taken before the translate, because the centre reads as zero afterwards. The u
    // and v arguments pick the part of the texture this mesh may use, so that several meshes can
    // share one material: boss1's hull takes u from 0 to 0.75 and its tubes 0.75 to 1.
    gLastShift = -centreOf(b);
    b.translate(gLastShift);
    b.mapBody(u0, v0, u1, v1);
}

// The lettering's grid and where its cells ended up after centring.
std::vector<float> gLogoCells;
// Counts of grid corners, not cells: 201 by 61 for the 200 by 60 cells of logo(). Both stay 0
// until logo() has run, and logoCoverage() then answers 0 for any point.
int gLogoColumns = 0, gLogoRows = 0;
Vector3 gLogoShift;

// Positive degrees lift whatever points to -z, the front of the models, and negative ones lower
// it. The jaw in boss5() therefore opens with negative angles.
Ogre::Quaternion pitch(float degrees)
{
    return Ogre::Quaternion(Ogre::Degree(degrees), Vector3::UNIT_X);
}

// ---------------------------------------------------------------- scenery

void floorTile()
{
    CShapeBuilder b;
    b.plane(800, 600, 20, 15);
    // Laid on from above: the corner at x = -400, z = -300 gets (0, 0) and the one at x = 400, z =
    // 300 gets (1, 1). The constants are half the plane's size and have to follow it if the size
    // changes.
    b.mapWith([](const CVertex& v) {
        return Vector2((v.position.x + 400) / 800, (v.position.z + 300) / 600);
    });
    store(b, "bg11.mesh", "bg11");
}

void barrier()
{
    // 50 wide, 80 high, 600 long; the detailed side faces +x.
    CShapeBuilder b;
    b.setCrease(30);
    b.box(Vector3(-7, -2, 0), Vector3(36, 76, 600), 3);                 // wall body
    b.box(Vector3(-5, 37, 0), Vector3(40, 6, 600), 2);                  // coping rail
    b.box(Vector3(0, -36, 0), Vector3(50, 8, 600), 2);                  // footing
    for (int k = 0; k < 12; ++k) {
        const float z = -275 + 50 * float(k);
        b.box(Vector3(17, -2, z), Vector3(16, 66, 12), 2.5f);           // buttress
        // Twelve buttresses leave eleven gaps. A twelfth lamp would be centred on z = 300 and
        // stick out 12 past the end of the wall, which would lengthen the bounds and move the
        // centre.
        if (k < 11)
            b.box(Vector3(12, 22, z + 25), Vector3(3, 6, 24));          // lamp housing
    }
    b.translate(-centreOf(b));
    // The formulas take x within ±25, y within ±40 and z within ±300, so the centring has to come
    // first and the parts must not outgrow those limits.
    b.mapWith([](const CVertex& v) {
        const float along = (v.position.z + 300) / 600;
        if (v.mapping == MAP_TOP)
            return Vector2(0.9f + 0.1f * (v.position.x + 25) / 50, along);
        // Faces not mapped from the top share u from 0 at the upper edge to 0.85 at the foot; y =
        // 0 gives 0.425. The strip from 0.9 to 1 is kept for the top faces, and the gap between
        // keeps the two regions apart.
        return Vector2(0.85f * (40 - v.position.y) / 80, along);
    });
    storeBody(b, "barrier.mesh", "barrier1");
}

void debrisPiece()
{
    CShapeBuilder b;
    b.setCrease(20);
    std::vector<Ring> rings;
    rings.push_back({Vector3(0.1f, 0.05f, -5)});
    const float radii[] = {3, 4.5f, 4, 2.5f};
    for (int i = 0; i < 4; ++i) {
        Ring r;
        for (int j = 0; j < 6; ++j) {
            const float a = Ogre::Math::TWO_PI * float(j) / 6;
            // Each corner gets its own radius from a hash of the fixed 7, the ring and the corner,
            // so no changing value feeds the shape. For a hash of 0.5 the factor is 0.6 + 0.4 = 1,
            // which leaves the ring's radius as listed.
            const float k = radii[i] * (0.6f + 0.8f * hashUnit(7, unsigned(i), unsigned(j)));
            r.emplace_back(k * std::cos(a) * 1.2f, k * std::sin(a) * 0.6f, -3 + 2.2f * float(i));
        }
        rings.push_back(r);
    }
    // A ring of one point, like the one at z = -5, brings the body to a tip. The four full rings
    // between lie at z = -3, -0.8, 1.4 and 3.6.
    rings.push_back({Vector3(-0.4f, 0.3f, 6)});
    b.loft(rings);
    centreAndMap(b, 0, 0, 1, 1);
    storeBody(b, "piece.mesh", "piece");
}

void awardShield()
{
    // 4/3 wide so that the code's growth steps reach full size in two ticks.
    CShapeBuilder b;
    std::vector<Vector2> outline;
    // The outline lies in x and z, its second coordinate being z. The flank starts at (0.6667,
    // -0.05) and ends near (0.05, 0.8), so the point of the shield lies toward +z and the notched
    // edge toward -z.
    for (int i = 0; i <= 10; ++i) { // right flank curving into the point
        const float t = float(i) / 10;
        outline.emplace_back(0.6667f * std::cos(t * Ogre::Math::HALF_PI * 0.95f),
                             -0.05f + 0.85f * std::sin(t * Ogre::Math::HALF_PI));
    }
    for (int i = 9; i >= 0; --i) {
        // Taken as a copy because the emplace_back below may move the vector's storage while its
        // values are being used.
        const Vector2 p = outline[size_t(i)];
        outline.emplace_back(-p.x, p.y);
    }
    outline.emplace_back(-0.6667f, -0.8f);
    outline.emplace_back(-0.25f, -0.72f);
    outline.emplace_back(0, -0.8f);
    outline.emplace_back(0.25f, -0.72f);
    outline.emplace_back(0.6667f, -0.8f);
    b.slab(outline, -0.0667f, 0.0667f, 0.03f);
    b.translate(-centreOf(b));
    const Vector3 lo = b.minimum(), size = b.maximum() - lo;
    b.mapWith([=](const CVertex& v) {
        return Vector2((v.position.x - lo.x) / size.x, (v.position.z - lo.z) / size.z);
    });
    store(b, "achievement_shield.mesh", "a1");
}

// The title lettering: the text's coverage, traced with marching squares
// and extruded into one closed body per letter.
void logo()
{
    // Cells of 4 units: 800 x 240, and few enough vertices for the 16-bit
    // indices of the stencil shadow volumes.
    const int W = 200, H = 60;
    CMask mask(W + 1, H + 1);
    CMask text(W * 2, H * 2);
    boldFace().render(text, "ZELQAR", 95, W, 75, ALIGN_CENTRE);
    // Stretch the letters a little taller and add the underline bar.
    for (int j = 0; j <= H; ++j)
        for (int i = 0; i <= W; ++i) {
            // The text canvas has two pixels per grid step. Dividing the row by 1.15 makes the
            // letters that much taller, and the -5 moves them down: row 30 reads pixel row 52 - 5
            // = 47. Rows 0 to 2 come out negative and count as empty, as does column 200, which
            // falls just past the canvas.
            const int sx = i * 2, sy = int(std::lround(j * 2 / 1.15f)) - 5;
            float v = sx < text.width() && sy >= 0 && sy < text.height() ? text.at(sx, sy) : 0;
            const float bar = (j >= 52 && j <= 56 && i >= 15 && i <= W - 15) ? 1.0f : 0.0f;
            // The outermost corners are forced to 0 so that each contour closes inside the grid.
            // Walls are only raised where coverage crosses 0.5, so a letter running off the edge
            // would leave the body open there.
            mask.at(i, j) = (i == 0 || j == 0 || i == W || j == H) ? 0 : std::max(v, bar);
        }
    gLogoColumns = W + 1;
    gLogoRows = H + 1;
    gLogoCells.assign(size_t(gLogoColumns) * gLogoRows, 0);
    for (int j = 0; j <= H; ++j)
        for (int i = 0; i <= W; ++i)
            gLogoCells[size_t(j) * gLogoColumns + i] = mask.at(i, j);
    const float cell = 4, top = 24, bottom = -24;
    std::vector<Vector3> points;
    std::vector<unsigned> faces;
    std::map<long long, unsigned> ids;
    // Returns the index of a point, adding it the first time its key is seen. Neighbouring cells
    // thereby share vertices, which keeps the shell closed. Doubling the key separates the two
    // caps: corner (1, 0) has key 3, so its lower point is 6 and its upper one 7.
    auto pointId = [&](long long key, float x, float z, bool upper) {
        key = key * 2 + (upper ? 1 : 0);
        auto it = ids.find(key);
        if (it != ids.end())
            return it->second;
        points.emplace_back(x, upper ? top : bottom, z);
        ids[key] = unsigned(points.size() - 1);
        return unsigned(points.size() - 1);
    };
    auto inside = [&](int i, int j) { return mask.at(i, j) >= 0.5f; };
    // Corner (i, j): key 3 * (j * (W + 1) + i); edges along x: +1, along z: +2.
    struct P { long long key; float x, z; };
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // The walk round the cell goes +x, +z, -x, -z. The cutting, the caps and the walls
            // below all rely on this order.
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            std::vector<P> poly;
            // Each entry is the point where the walk goes from inside to outside; the next polygon
            // point is where it comes back in. A cell with two opposite corners inside gives one
            // six-point polygon with two such cuts, so the letter stays joined across that cell.
            std::vector<int> cutAfter; // poly index whose edge to the next is a contour
            for (int k = 0; k < 4; ++k) {
                const int a = k, c = (k + 1) % 4;
                const bool ina = inside(ci[a], cj[a]), inc = inside(ci[c], cj[c]);
                if (ina)
                    poly.push_back({3LL * (cj[a] * (W + 1) + ci[a]), ci[a] * cell, cj[a] * cell});
                if (ina != inc) {
                    const float fa = mask.at(ci[a], cj[a]), fc = mask.at(ci[c], cj[c]);
                    // Where coverage reaches 0.5 between the two corners: from 1 down to 0.2 it is
                    // -0.5 / -0.8 = 0.625 of the way. The division can't be by zero, since one
                    // value is at least 0.5 and the other below it.
                    const float t = (0.5f - fa) / (fc - fa);
                    // The edge is named by its smaller corner. The cell on the other side walks
                    // the same edge the opposite way, and must still arrive at the same key to
                    // share the point.
                    const int ei = std::min(ci[a], ci[c]), ej = std::min(cj[a], cj[c]);
                    const long long key = 3LL * (ej * (W + 1) + ei) + (cj[a] == cj[c] ? 1 : 2);
                    poly.push_back({key, (ci[a] + (ci[c] - ci[a]) * t) * cell,
                                    (cj[a] + (cj[c] - cj[a]) * t) * cell});
                    if (!inc)
                        cutAfter.push_back(int(poly.size()) - 1);
                }
            }
            // Only a cell with no corner inside stops here, with no points at all. A single inside
            // corner already gives three: itself and the crossings on its two edges.
            if (poly.size() < 3)
                continue;
            std::vector<unsigned> up, down;
            for (const P& p : poly) {
                up.push_back(pointId(p.key, p.x, p.z, true));
                down.push_back(pointId(p.key, p.x, p.z, false));
            }
            // A fan from the first point is enough because the polygon is convex. The lower cap
            // takes its triangles in reverse order, so that it faces the opposite way to the upper
            // one.
            for (size_t k = 1; k + 1 < poly.size(); ++k) {
                faces.insert(faces.end(), {up[0], up[k], up[k + 1]});
                faces.insert(faces.end(), {down[0], down[k + 1], down[k]});
            }
            // Where the walk leaves the inside, a wall stands from p to q.
            for (int k : cutAfter) {
                // The modulo joins the last point to the first when the cut closes the polygon.
                // The wall runs from up[q] back to up[k], against the direction of the cap's own
                // edge, so that the two triangles meeting there agree on which side is out.
                const size_t q = (size_t(k) + 1) % poly.size();
                faces.insert(faces.end(), {up[q], up[size_t(k)], down[size_t(k)]});
                faces.insert(faces.end(), {up[q], down[size_t(k)], down[q]});
            }
        }
    CShapeBuilder b;
    b.setCrease(40);
    b.shell(points, faces, true);
    // Kept in its own variable because logoCoverage() needs it long after store() has run. It
    // turns positions in the centred mesh back into grid positions.
    gLogoShift = -centreOf(b);
    b.translate(gLogoShift);
    const Vector3 lo = b.minimum(), size = b.maximum() - lo;
    b.mapWith([=](const CVertex& v) {
        return Vector2((v.position.x - lo.x) / size.x, (v.position.z - lo.z) / size.z);
    });
    store(b, "logo.mesh", "logo_mat");
}

// ------------------------------------------------------------------- ship

void heroShip()
{
    CShapeBuilder b;
    b.setCrease(32);
    // Fuselage: pointed nose forward, widening into the engine block.
    b.loft({{Vector3(0, -0.5f, -23)},
            ringXY(2.6f, 2.2f, -16, 8, 0, -0.3f, Ogre::Math::PI / 8),
            ringXY(5, 4, -5, 8, 0, 0, Ogre::Math::PI / 8),
            ringXY(6.2f, 4.2f, 8, 8, 0, 0, Ogre::Math::PI / 8),
            ringXY(5.4f, 3.6f, 17, 8, 0, 0, Ogre::Math::PI / 8),
            ringXY(4.2f, 2.8f, 20, 8, 0, 0, Ogre::Math::PI / 8)});
    b.ellipsoid(Vector3(0, 3.2f, -5), Vector3(2.8f, 2.6f, 7.5f), 8, 6);    // canopy
    // Written for the +x side only; the other side is the mirror image, so an offset such as the
    // pod's 11.1 stands for both guns.
    b.mirrored([&] {
        // Swept wing with a bent-down tip.
        b.slab({Vector2(4, -4), Vector2(24.5f, 11), Vector2(25, 17), Vector2(20, 17.5f),
                Vector2(4, 14)},
               -1.6f, 0.4f);
        // Gun pod at a quarter and a bit of the span; barrel to the nose line.
        b.cylinder(Vector3(11.1f, -0.6f, 10), Vector3(11.1f, -0.6f, -13), 1.9f, 6);
        b.cylinder(Vector3(11.1f, -0.6f, -13), Vector3(11.1f, -0.6f, -22.5f), 0.9f, 5);
        // Engine nacelle.
        b.cylinder(Vector3(7.5f, 0.6f, 5), Vector3(7.5f, 0.6f, 21), 2.9f, 8, 2.4f);
        // Tail fin.
        b.setTransform(placement(Vector3(5, 3, 0), Vector3(0, 0, -80)));
        b.slab({Vector2(0, 10), Vector2(6, 17), Vector2(6, 20), Vector2(0, 19)}, -0.5f, 0.5f);
        // The transform stays in force until it is reset, so a part added after the fin would
        // otherwise be tilted and moved with it.
        b.resetTransform();
    });
    centreAndMap(b);
    storeBody(b, "hero.mesh", "hero");
}

void missile()
{
    CShapeBuilder b;
    b.setCrease(35);
    b.loft({{Vector3(0, 0, 0)}, ringXY(1.2f, 1.2f, 2.5f, 10), ringXY(1.7f, 1.7f, 5, 10),
            ringXY(1.7f, 1.7f, 17, 10), ringXY(1.3f, 1.3f, 19, 10)});
    b.mirrored([&] {
        b.slab({Vector2(1.2f, 12), Vector2(5, 16.5f), Vector2(5, 19), Vector2(1.2f, 18.5f)}, -0.3f, 0.3f);
        b.setTransform(placement(Vector3::ZERO, Vector3(0, 0, 90)));
        b.slab({Vector2(1.2f, 13), Vector2(2.5f, 16.5f), Vector2(2.5f, 19), Vector2(1.2f, 18.5f)},
               -0.3f, 0.3f);
        b.resetTransform();
    });
    // Origin at the nose tip, the body along +z.
    const Vector3 c = centreOf(b);
    // Unlike centreAndMap(), this centres x and y only and takes the smallest z as zero. The nose
    // then lies at z = 0 and the tail at 19, and a missile placed at a point has its tip there.
    gLastShift = Vector3(-c.x, -c.y, -b.minimum().z);
    b.translate(gLastShift);
    b.mapBody();
    storeBody(b, "missile.mesh", "missile");
}

void shieldBand()
{
    // 800 wide, a band 48 high bowed 6 toward -z.
    CShapeBuilder b;
    b.setCrease(20);
    std::vector<Ring> rings;
    // The bow is a parabola: z is -6 in the middle, -4.5 at x = 200 and 0 at the ends. Each of the
    // 33 sections is a rectangle 2 deep and 48 high, 25 apart, and the loft joins them into one
    // thin band.
    for (int i = 0; i <= 32; ++i) {
        const float x = -400 + 25 * float(i), z = -6 + 6 * (x / 400) * (x / 400);
        rings.push_back({Vector3(x, -24, z - 1), Vector3(x, -24, z + 1), Vector3(x, 24, z + 1),
                         Vector3(x, 24, z - 1)});
    }
    b.loft(rings);
    b.translate(-centreOf(b));
    b.mapWith([](const CVertex& v) {
        return Vector2((v.position.x + 400) / 800, (24 - v.position.y) / 48);
    });
    store(b, "shield.mesh", "shield1");
}

// ----------------------------------------------------------------- enemies

void enemyBody()
{
    // Kinds 1 to 6: 50 x 18 x 35, twin guns at +-18 on the front face.
    CShapeBuilder b;
    b.setCrease(32);
    std::vector<Vector2> hull;
    // The half step turns the octagon so that flat sides face front, back and sideways. Its half
    // width is 13.5 * cos(22.5°), about 12.5, which lets the arms, starting at x = 9, sink into
    // the hull instead of only touching it.
    for (int i = 0; i < 8; ++i) {
        const float a = Ogre::Math::TWO_PI * (float(i) + 0.5f) / 8;
        hull.emplace_back(13.5f * std::cos(a), 14.5f * std::sin(a));
    }
    b.slab(hull, -6, 4, 2);
    b.ellipsoid(Vector3(0, 4, -1), Vector3(9, 6.5f, 9.5f), 10, 6);        // head dome
    b.box(Vector3(0, -1, 14), Vector3(10, 6, 6));                          // rear thruster
    b.mirrored([&] {
        b.box(Vector3(13, -1, 1), Vector3(8, 4, 10));                      // arm
        b.cylinder(Vector3(18, -1, 9), Vector3(18, -1, -11), 3.4f, 6, 3.0f);  // gun pod
        b.cylinder(Vector3(18, -1, -11), Vector3(18, -1, -17.5f), 1.4f, 5); // barrel
        b.slab({Vector2(20, -4), Vector2(25, 3), Vector2(25, 12), Vector2(20, 9)}, -2.5f, 0.5f);
    });
    centreAndMap(b);
    storeBody(b, "enemy1.mesh", "enemy1");
}

void enemyShields()
{
    CShapeBuilder dome;
    dome.ellipsoid(Vector3::ZERO, Vector3(40, 20, 36), 16, 8);
    centreAndMap(dome);
    store(dome, "shield_enemy.mesh", "shield_enemy1_1");

    // A shell curving round the front: apex ahead, open rim behind.
    CShapeBuilder shell;
    std::vector<Ring> rings;
    rings.push_back({Vector3(0, 0, -56)});
    for (int i = 1; i <= 6; ++i) {
        const float t = Ogre::Math::HALF_PI * (1 - float(i) / 6);
        rings.push_back(ringXY(35 * std::cos(t), 17.5f * std::cos(t), -56 * std::sin(t), 16));
    }
    // The loft goes out along the outer skin to the rim, then turns back along a smaller inner
    // skin to a second apex. That makes the shell 3 thick at its sides and 4.5 at the apex, from
    // -56 to -51.5.
    for (int i = 6; i >= 1; --i) {
        const float t = Ogre::Math::HALF_PI * (1 - float(i) / 6);
        rings.push_back(ringXY(32 * std::cos(t), 15 * std::cos(t), -52 * std::sin(t) + 0.5f, 16));
    }
    rings.push_back({Vector3(0, 0, -51.5f)});
    shell.setCrease(60);
    shell.loft(rings);
    centreAndMap(shell);
    // Stored without storeBody(), which would leave out enclosed faces and reorder the triangles;
    // the dome above is treated the same way.
    store(shell, "shield_enemy2.mesh", "shield_enemy2_1");
}

void bladeRobot()
{
    CShapeBuilder b;
    b.setCrease(32);
    b.ellipsoid(Vector3(0, 0, 3), Vector3(8, 6, 12), 10, 6);               // abdomen
    b.ellipsoid(Vector3(0, 2.5f, -9), Vector3(5.5f, 4.5f, 5.5f), 8, 6);    // head
    b.box(Vector3(0, 1, -2), Vector3(14, 5, 8));                           // shoulders
    b.mirrored([&] {
        b.cylinder(Vector3(3, -3, -12), Vector3(2, -5, -16), 0.9f, 6, 0.2f); // mandible
        b.slab({Vector2(6, 8), Vector2(14, 14), Vector2(13, 18), Vector2(5, 13)}, -0.6f, 0.6f);
    });
    CSkeletonSpec skel{"enemy7.skeleton",
                       {{"body", -1, Vector3::ZERO},
                        {"blade_left", 0, Vector3(-7, 2, -2)},
                        {"blade_right", 0, Vector3(7, 2, -2)}},
                       {}};
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        // Side 0 is the left blade on bone 1, side 1 the right one on bone 2, matching the order
        // of the bone list, where 0 is the body. The joint and blade that follow belong to that
        // bone until setBone(0) below.
        b.setBone((unsigned short)(side + 1));
        b.box(Vector3(7 * s, 2, -2), Vector3(4, 4, 4));                    // joint
        std::vector<Vector2> blade = {Vector2(6, 0), Vector2(25, -16), Vector2(24, -22),
                                      Vector2(9, -6)};
        if (s < 0)
            for (Vector2& p : blade)
                p.x = -p.x;
        // Only y and z are offset, to the height and depth of the joint. The outline already holds
        // its distance from the middle, starting at x = 6, just inside the pivot at 7.
        b.setTransform(placement(Vector3(0, 2, -2)));
        b.slab(blade, -0.7f, 0.7f);
        b.resetTransform();
    }
    b.setBone(0);
    // Wings swing up to wind up, then slash down; the fast part is the last third.
    CAnimationSpec anim{"wingsdown", 1.5f, {}};
    for (unsigned short bone = 1; bone <= 2; ++bone) {
        const float s = bone == 1 ? 1.0f : -1.0f;
        // The pitch is applied first, then the yaw. Only the yaw changes sign between the bones,
        // because both blades rise and fall together but swing to opposite sides. The numbers are
        // 28 degrees up in the first second and 93 degrees down in the half second after it.
        auto turn = [&](float pitchDeg, float yawDeg) {
            return Ogre::Quaternion(Ogre::Degree(yawDeg * s), Vector3::UNIT_Y) * pitch(pitchDeg);
        };
        anim.tracks.push_back({bone,
                               {{0.0f, turn(0, 0)},
                                {1.0f, turn(28, -10)},
                                {1.25f, turn(-30, 12)},
                                {1.5f, turn(-65, 22)}}});
    }
    skel.animations.push_back(anim);
    const Vector3 c = centreOf(b);
    b.translate(-c);
    gLastShift = -c;
    // The bones have to move with the vertices, or the blades would turn about points beside their
    // joints. All of them move by the same -c, children included, so the positions are points in
    // the model, not offsets from the parent.
    for (CBoneSpec& bone : skel.bones)
        bone.position -= c;
    b.mapBody();
    storeBody(b, "enemy7.mesh", "enemy7", &skel);
}

void hopper()
{
    CShapeBuilder b;
    b.setCrease(32);
    b.box(Vector3(0, 3, 0), Vector3(30, 14, 28), 3);                       // body
    b.box(Vector3(0, 11, 2), Vector3(20, 5, 18), 2);                        // armour top
    b.box(Vector3(0, 4, -14.5f), Vector3(18, 6, 4));                        // visor
    b.mirrored([&] {
        for (int k = 0; k < 2; ++k) {
            // The first pass builds the front leg, the second the rear one, and the mirroring
            // makes four. The factor 1.1 places the knee slightly further out than the hip, at z =
            // -9.9 and 11; thigh and shin must use the same point to meet.
            const float z = k == 0 ? -9.0f : 10.0f, fz = k == 0 ? -14.0f : 15.0f;
            b.cylinder(Vector3(13, 2, z), Vector3(19, 6, z * 1.1f), 3.6f, 6, 3);    // thigh
            b.cylinder(Vector3(19, 6, z * 1.1f), Vector3(21, -10, fz), 3, 6, 2.6f); // shin
            b.box(Vector3(21, -11.5f, fz), Vector3(8, 3, 9));                       // foot
        }
    });
    centreAndMap(b);
    storeBody(b, "enemy8.mesh", "enemy8");
}

void disc()
{
    CShapeBuilder b;
    b.setCrease(30);
    // The profile gives radius and height, from the axis at the bottom to the axis at the top.
    // Starting and ending at radius 0 closes the disc.
    b.lathe({Vector2(0, -7.5f), Vector2(9, -7.5f), Vector2(18, -5), Vector2(25, -1), Vector2(25, 1),
             Vector2(18, 3.5f), Vector2(10, 6), Vector2(6, 7.5f), Vector2(0, 7.5f)},
            16);
    gLastShift = -centreOf(b);
    b.translate(gLastShift);
    b.mapBody(0, 0, 0.75f, 1);
    storeBody(b, "enemy9.mesh", "enemy9");

    // The turret, built as it looks (30 wide) and then halved in x, since
    // the code stretches it twice as wide as it is high and deep.
    CShapeBuilder t;
    t.setCrease(32);
    // The scale applies to each part added until the reset: a barrel at x = 7 is stored at 3.5,
    // and the stretch in the game brings it back to 7. The reset comes before the centring, which
    // works on the halved shape.
    t.setTransform(placement(Vector3::ZERO, Vector3::ZERO, Vector3(0.5f, 1, 1)));
    t.box(Vector3(0, 0, 1), Vector3(20, 8, 16), 2);
    t.mirrored([&] {
        t.cylinder(Vector3(7, 0, -4), Vector3(7, 0, -20), 1.7f, 6);
        t.slab({Vector2(10, -6), Vector2(15, -2), Vector2(15, 8), Vector2(10, 9)}, -3, 2);
    });
    t.resetTransform();
    gLastShift = -centreOf(t);
    t.translate(gLastShift);
    t.mapBody(0.75f, 0, 1, 1);
    storeBody(t, "enemy9_rotating_gun.mesh", "enemy9");
}

// ------------------------------------------------------------------ bosses

void boss1()
{
    // 250 x 60 x 178: a central hull and two outer hulls, joined low so that
    // the tube channels at x +-91 stay free for the swinging tubes.
    CShapeBuilder b;
    b.setCrease(32);
    b.slab({Vector2(0, -88), Vector2(40, -70), Vector2(76, -30), Vector2(76, 70), Vector2(50, 86),
            Vector2(-50, 86), Vector2(-76, 70), Vector2(-76, -30), Vector2(-40, -70)},
           -22, 20, 6);
    b.box(Vector3(0, 26, 36), Vector3(46, 16, 44), 4);                      // bridge
    b.box(Vector3(0, 37, 44), Vector3(24, 8, 18), 2);                       // mast
    b.mirrored([&] {
        b.slab({Vector2(106, -60), Vector2(125, -40), Vector2(125, 66), Vector2(106, 82)}, -20, 16, 4);
        // Fills the gap between the hull's edge at 76 and the outer hull at 106. Being 34 wide, it
        // reaches from 74 to 108 and overlaps both by 2. Its top at y = -14 has to stay low, since
        // the tubes swing above it.
        b.box(Vector3(91, -18, 10), Vector3(34, 8, 150), 2);                 // channel deck
        b.cylinder(Vector3(91, -17, -40), Vector3(91, -17, -92), 2.8f, 8);   // outer gun
        b.cylinder(Vector3(37, -6, -50), Vector3(37, -6, -92), 3.2f, 8);     // inner gun
        b.cylinder(Vector3(115, -4, 82), Vector3(115, -4, 90), 7, 12, 5);     // outer engine
    });
    centreAndMap(b, 0, 0, 0.75f, 1);
    storeBody(b, "boss1.mesh", "boss1");

    // The tubes: 210 wide, launchers at +-91, hinged along the +z edge.
    CShapeBuilder t;
    t.setCrease(32);
    t.cylinder(Vector3(-105, 0, 27), Vector3(105, 0, 27), 6, 12);            // hinge
    t.mirrored([&] {
        t.loft({ringXY(10, 10, 27, 8, 91, 0, Ogre::Math::PI / 8), ringXY(10, 10, -26, 8, 91, 0, Ogre::Math::PI / 8),
                ringXY(11.5f, 11.5f, -28, 8, 91, 0, Ogre::Math::PI / 8),
                ringXY(11.5f, 11.5f, -33, 8, 91, 0, Ogre::Math::PI / 8)});
    });
    // The bounds are close to even already: the launchers reach z = -33 and the hinge 27 + 6 = 33.
    // Centring therefore hardly moves anything, and the hinge axis stays near z = 27. Lengthening
    // the launchers would shift it.
    centreAndMap(t, 0.75f, 0, 1, 1);
    storeBody(t, "missile_tubes.mesh", "boss1");
}

void weaponPod()
{
    CShapeBuilder b;
    b.setCrease(32);
    b.loft({ringXY(7, 7, 22, 8, 0, 0, Ogre::Math::PI / 8), ringXY(8, 8, 14, 8, 0, 0, Ogre::Math::PI / 8),
            ringXY(8, 8, -6, 8, 0, 0, Ogre::Math::PI / 8), ringXY(5, 5, -12, 8, 0, 0, Ogre::Math::PI / 8)});
    b.cylinder(Vector3(0, 0, -12), Vector3(0, 0, -26), 2.4f, 10);           // barrel
    b.cylinder(Vector3(0, 0, -26), Vector3(0, 0, -30), 3.6f, 10);           // emitter
    b.mirrored([&] {
        b.slab({Vector2(7, 0), Vector2(10, 6), Vector2(10, 18), Vector2(7, 20)}, -1, 1, 0.3f);
    });
    // Shares a texture with boss2(): the hull has u below 0.75, while the engine and this pod
    // split the strip beside it at v = 0.5. A change to one region has to respect the other two.
    centreAndMap(b, 0.75f, 0.5f, 1, 1);
    storeBody(b, "weapon_combo.mesh", "boss2_1");
}

void boss2()
{
    // 300 wide flying wing with long gun prongs.
    CShapeBuilder b;
    b.setCrease(32);
    b.slab({Vector2(0, -96), Vector2(42, -74), Vector2(150, -14), Vector2(150, 22), Vector2(112, 40),
            Vector2(40, 36), Vector2(26, 74), Vector2(-26, 74), Vector2(-40, 36), Vector2(-112, 40),
            Vector2(-150, 22), Vector2(-150, -14), Vector2(-42, -74)},
           -8, 10, 4);
    b.loft({ringXY(22, 14, -70, 8, 0, 8, Ogre::Math::PI / 8), ringXY(30, 18, -30, 8, 0, 10, Ogre::Math::PI / 8),
            ringXY(28, 16, 30, 8, 0, 10, Ogre::Math::PI / 8), ringXY(18, 10, 62, 8, 0, 8, Ogre::Math::PI / 8)});
    b.ellipsoid(Vector3(0, 24, -28), Vector3(12, 8, 18), 12, 8);           // command dome
    b.mirrored([&] {
        b.cylinder(Vector3(115, 0, -30), Vector3(115, 0, -100), 3.5f, 8);   // outer prong gun
        b.box(Vector3(115, 0, -26), Vector3(16, 14, 30), 3);                 // gun housing
        b.cylinder(Vector3(40, 4, -70), Vector3(40, 4, -100), 3, 8);        // inner gun
        b.box(Vector3(132, 12, 10), Vector3(12, 14, 40), 3);                 // wing fin
    });
    // The gun tips at z = -100 reach past the nose at -96 and so set the front of the bounds. With
    // the tail at 74 the centre lies near -13, so centring moves the parts about 13 toward +z.
    centreAndMap(b, 0, 0, 0.75f, 1);
    storeBody(b, "boss2.mesh", "boss2_1");

    CShapeBuilder e;
    e.setCrease(28);
    // The lathe turns its profile about y; this quarter turn lays the axis along x, giving a drum
    // 80 long and 48 across.
    e.setTransform(placement(Vector3::ZERO, Vector3(0, 0, 90)));
    e.lathe({Vector2(0, -40), Vector2(16, -40), Vector2(20, -36), Vector2(20, -30), Vector2(24, -26),
             Vector2(24, -14), Vector2(20, -10), Vector2(24, -6), Vector2(24, 6), Vector2(20, 10),
             Vector2(24, 14), Vector2(24, 26), Vector2(20, 30), Vector2(20, 36), Vector2(16, 40),
             Vector2(0, 40)},
            16);
    e.resetTransform();
    centreAndMap(e, 0.75f, 0, 1, 0.5f);
    storeBody(e, "engine.mesh", "boss2_1");
}

void boss3()
{
    // 165 wide carrier; pods sit in notches at the front corners.
    CShapeBuilder b;
    b.setCrease(32);
    b.slab({Vector2(0, -72), Vector2(44, -62), Vector2(52, -28), Vector2(82, -18), Vector2(82, 40),
            Vector2(50, 68), Vector2(-50, 68), Vector2(-82, 40), Vector2(-82, -18), Vector2(-52, -28),
            Vector2(-44, -62)},
           -16, 12, 5);
    b.lathe({Vector2(0, 10), Vector2(30, 10), Vector2(28, 20), Vector2(16, 26), Vector2(0, 27)}, 16);
    b.box(Vector3(0, 14, 44), Vector3(60, 8, 24), 3);                        // robot bay hatch
    b.mirrored([&] {
        b.cylinder(Vector3(20, -4, -60), Vector3(20, -4, -78), 2.6f, 8);    // inner gun
        b.cylinder(Vector3(70, -6, -24), Vector3(70, -6, -34), 2.6f, 8);    // outer gun
        b.box(Vector3(70, 4, 14), Vector3(18, 14, 40), 3);                   // side armour
    });
    centreAndMap(b, 0, 0, 0.75f, 1);
    storeBody(b, "boss3.mesh", "boss3");

    CShapeBuilder r;
    r.setCrease(30);
    r.loft({ellipseRing(100, 100, -4, 32), ellipseRing(100, 100, 4, 32), ellipseRing(86, 86, 4, 32),
            ellipseRing(86, 86, -4, 32)});
    r.lathe({Vector2(0, -6), Vector2(22, -6), Vector2(22, 6), Vector2(0, 6)}, 16);
    for (int k = 0; k < 6; ++k) {
        r.setTransform(placement(Vector3::ZERO, Vector3(0, 60.0f * float(k) + 15, 0)));
        // Each spoke runs from z = 21 to 87 before it is turned, so it sinks 1 into the hub of
        // radius 22 and 1 into the rim, whose inner radius is 86. The turns are 60 degrees apart,
        // starting at 15.
        r.box(Vector3(0, 0, 54), Vector3(10, 5, 66), 1);
        r.resetTransform();
    }
    centreAndMap(r, 0.75f, 0, 1, 1);
    storeBody(r, "rotational_engine.mesh", "boss3");
}

void boss4()
{
    // 200 wide fortress; the turret ring is in the middle.
    CShapeBuilder b;
    b.setCrease(32);
    std::vector<Vector2> hull;
    for (int i = 0; i < 8; ++i) {
        const float a = Ogre::Math::TWO_PI * (float(i) + 0.5f) / 8;
        // The radii are larger than the hull because the corners are turned by half a step: 108 *
        // cos(22.5°) is about 99.8, level with the engine blocks, whose outer faces lie at 80 + 20
        // = 100.
        hull.emplace_back(108 * std::cos(a), 92 * std::sin(a));
    }
    b.slab(hull, -18, 6, 8);
    b.lathe({Vector2(0, 6), Vector2(42, 6), Vector2(40, 12), Vector2(0, 12)}, 24);
    b.mirrored([&] {
        b.box(Vector3(80, -2, 0), Vector3(40, 26, 120), 6);                  // engine block
        b.cylinder(Vector3(80, -2, 60), Vector3(80, -2, 70), 9, 12, 7);      // exhaust
        b.box(Vector3(46, 8, -62), Vector3(30, 6, 26), 2);                   // front armour
    });
    centreAndMap(b, 0, 0, 0.75f, 1);
    storeBody(b, "boss4.mesh", "boss4");

    // The turret: origin on its axis, base above the hull, barrels to 140.
    CShapeBuilder t;
    t.setCrease(32);
    t.lathe({Vector2(0, 12), Vector2(37.5f, 12), Vector2(34, 22), Vector2(22, 30), Vector2(0, 31)}, 20);
    t.box(Vector3(0, 24, 28), Vector3(30, 10, 22), 3);                      // counterweight
    t.mirrored([&] {
        t.box(Vector3(10, 24, -28), Vector3(10, 10, 30), 2);                 // breech
        t.cylinder(Vector3(10, 24, -40), Vector3(10, 24, -132), 3.4f, 10);   // barrel
        t.cylinder(Vector3(10, 24, -132), Vector3(10, 24, -140), 5, 10);     // muzzle brake
    });
    // Mapped without centring, so the origin stays on the axis the turret turns about. The barrels
    // reach z = -140 and the counterweight only 39, so centring would move that axis by about 50
    // units.
    t.mapBody(0.75f, 0, 1, 1);
    storeBody(t, "rotating_gun.mesh", "boss4");
}

void boss5()
{
    // The head: 80 wide with a jaw on its own bone.
    CShapeBuilder h;
    h.setCrease(32);
    h.ellipsoid(Vector3(0, 8, 6), Vector3(32, 20, 26), 16, 10);            // cranium
    h.box(Vector3(0, 2, -18), Vector3(46, 20, 14), 4);                      // face plate
    h.mirrored([&] {
        h.cylinder(Vector3(26, 18, 10), Vector3(40, 30, 22), 3, 8, 0.5f);   // horn
        h.box(Vector3(33, 0, 4), Vector3(14, 14, 22), 3);                    // cheek
    });
    // The jaw and the small cones on it go to bone 1; setBone(0) afterwards gives the builder back
    // to the skull. A new part belongs to whichever bone is set when it is added.
    h.setBone(1);
    h.box(Vector3(0, -12, -10), Vector3(40, 9, 34), 3);                      // jaw
    h.mirrored([&] { h.cylinder(Vector3(12, -7, -25), Vector3(12, -1, -26), 1.6f, 6, 0.3f); });
    h.setBone(0);
    // The jaw's pivot is near the back of its box, which runs from z = -27 to 7, so a negative
    // pitch drops the front. The keys between 0.35 and 1.0 alternate between -34 and -40 to make
    // it shake, while the skull tips back by up to 8. The first and last keys give only a time,
    // leaving turn and offset at their defaults.
    CSkeletonSpec head{"head.skeleton",
                       {{"skull", -1, Vector3::ZERO}, {"jaw", 0, Vector3(0, -8, 6)}},
                       {{"scream", 2.0f,
                         {{1,
                           {{0.0f},
                            {0.35f, pitch(-34)},
                            {0.6f, pitch(-40)},
                            {0.8f, pitch(-34)},
                            {1.0f, pitch(-40)},
                            {1.5f, pitch(-36)},
                            {2.0f}}},
                          {0, {{0.0f}, {0.4f, pitch(8)}, {1.5f, pitch(6)}, {2.0f}}}}}}};
    const Vector3 c = centreOf(h);
    h.translate(-c);
    gLastShift = -c;
    for (CBoneSpec& bone : head.bones)
        bone.position -= c;
    h.mapBody(0, 0, 0.5f, 1);
    storeBody(h, "head.mesh", "boss5", &head);

    // The legs: six around a collar, knees up, feet down; 250 wide.
    CShapeBuilder l;
    l.setCrease(32);
    l.loft({ellipseRing(54, 54, -16, 16), ellipseRing(58, 58, -10, 16), ellipseRing(50, 50, -10, 16),
            ellipseRing(46, 46, -16, 16)});
    CSkeletonSpec legs{"legs.skeleton", {{"hub", -1, Vector3::ZERO}}, {}};
    const float angles[6] = {30, 90, 150, 210, 270, 330};
    for (int k = 0; k < 6; ++k) {
        const float a = Ogre::Degree(angles[k]).valueRadians();
        // Angles run from +x toward +z, so leg 1 at 90 degrees points to the rear and leg 4 at 270
        // to the front. Hip, knee and foot lie on one line outward, at 56, 92 and 125 from the
        // middle.
        const Vector3 dir(std::cos(a), 0, std::sin(a));
        const Vector3 hip = dir * 56 + Vector3(0, -13, 0);
        const Vector3 knee = dir * 92 + Vector3(0, 40, 0);
        const Vector3 foot = dir * 125 + Vector3(0, -42, 0);
        // The hub is bone 0, so leg k is bone k + 1. The same offset is used for setBone below and
        // for the tracks of the walk, and all three have to agree.
        legs.bones.push_back({"leg" + std::to_string(k), 0, hip});
        l.setBone((unsigned short)(k + 1));
        l.cylinder(hip, knee, 5, 8, 4);
        l.ellipsoid(knee, Vector3(6, 6, 6), 8, 6);
        l.cylinder(knee, foot, 4, 8, 1.5f);
    }
    l.setBone(0);
    // A tripod gait: legs 0, 2, 4 plant while 1, 3, 5 swing, then swap.
    CAnimationSpec walk{"walkleft", 1.0f, {}};
    // A is half the stride along x and H the lift of a swinging leg. A planted leg slides from -4
    // to 4 in half a second, which fits a body moving toward -x, then returns through height 10.
    // The other three do the same half a cycle later. First and last keys are equal, so the walk
    // can loop without a jump.
    const float A = 4, H = 10;
    for (unsigned short k = 1; k <= 6; ++k) {
        const bool first = (k % 2) == 1;
        if (first)
            walk.tracks.push_back({k,
                                   {{0.0f, Ogre::Quaternion::IDENTITY, Vector3(-A, 0, 0)},
                                    {0.5f, Ogre::Quaternion::IDENTITY, Vector3(A, 0, 0)},
                                    {0.75f, Ogre::Quaternion::IDENTITY, Vector3(0, H, 0)},
                                    {1.0f, Ogre::Quaternion::IDENTITY, Vector3(-A, 0, 0)}}});
        else
            walk.tracks.push_back({k,
                                   {{0.0f, Ogre::Quaternion::IDENTITY, Vector3(A, 0, 0)},
                                    {0.25f, Ogre::Quaternion::IDENTITY, Vector3(0, H, 0)},
                                    {0.5f, Ogre::Quaternion::IDENTITY, Vector3(-A, 0, 0)},
                                    {1.0f, Ogre::Quaternion::IDENTITY, Vector3(A, 0, 0)}}});
    }
    legs.animations.push_back(walk);
    const Vector3 lc = centreOf(l);
    l.translate(-lc);
    gLastShift = -lc;
    for (CBoneSpec& bone : legs.bones)
        bone.position -= lc;
    l.mapBody(0.5f, 0, 1, 1);
    storeBody(l, "legs.mesh", "boss5", &legs);
}

} // namespace

// Reads the lettering's coverage at a point of the centred logo mesh, blending the four grid
// corners around it. A result of 0.5 corresponds to the outline that logo() traced. It needs
// logo() to have run; before that, and outside the grid, it returns 0.
float logoCoverage(float x, float z)
{
    // Undoes the centring and then the cell size. The 4 has to match the cell constant in logo().
    const float gx = (x - gLogoShift.x) / 4, gz = (z - gLogoShift.z) / 4;
    // Rounding down rather than cutting off matters just left of the grid: -0.3 becomes -1 and is
    // rejected, where a plain cast would give 0 and read a corner.
    const int i = int(std::floor(gx)), j = int(std::floor(gz));
    if (i < 0 || j < 0 || i + 1 >= gLogoColumns || j + 1 >= gLogoRows)
        return 0;
    const float tx = gx - float(i), tz = gz - float(j);
    auto at = [&](int a, int b) { return gLogoCells[size_t(b) * gLogoColumns + a]; };
    // Blends along x on both rows, then along z. With 0 and 1 above, 1 and 1 below, tx = 0.25 and
    // tz = 0.5, the rows give 0.25 and 1, and the result is 0.625.
    const float top = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
    const float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
    return top + (bottom - top) * tz;
}

// Builds and stores the meshes one after another. Builders share gLastShift, so they can't run
// side by side, and logoCoverage() gives real values only once logo() has been reached.
void generateMeshes()
{
    floorTile();
    barrier();
    debrisPiece();
    awardShield();
    logo();
    heroShip();
    missile();
    shieldBand();
    enemyBody();
    enemyShields();
    bladeRobot();
    hopper();
    disc();
    boss1();
    weaponPod();
    boss2();
    boss3();
    boss4();
    boss5();
}
