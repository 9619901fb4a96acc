#pragma once
// Closed shells for the game's meshes, built from lofted rings: boxes,
// bevelled slabs, lathed bodies, tubes. Each shell is turned so that it
// faces outward, its normals are smoothed up to a crease angle, and every
// vertex remembers which way it faces so that the texture can be laid on
// from above (top faces) or from the side (a band of the texture).

#include <OgreMatrix4.h>
#include <OgreVector.h>

#include <functional>
#include <vector>

using Ogre::Vector2;
using Ogre::Vector3;

enum FaceMapping { MAP_TOP, MAP_SIDE_X, MAP_SIDE_Z };

struct CVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    FaceMapping mapping = MAP_TOP;
    unsigned short bone = 0;
};

using Ring = std::vector<Vector3>;

class CShapeBuilder {
public:
    // Every shell added from now on is moved by this transform.
    void setTransform(const Ogre::Matrix4& m) { transform = m; }
    void resetTransform() { transform = Ogre::Matrix4::IDENTITY; }
    // Every vertex added from now on follows this bone of the skeleton.
    void setBone(unsigned short handle) { bone = handle; }
    // Edges sharper than this angle stay hard.
    void setCrease(float degrees) { crease = degrees; }

    // A shell through the rings in order; a ring of one point is an apex.
    void loft(const std::vector<Ring>& rings, bool capStart = true, bool capEnd = true);
    // A box of the given centre and size, its edges cut by `bevel`.
    void box(const Vector3& centre, const Vector3& size, float bevel = 0);
    // A slab of the outline (x, z pairs) from y0 to y1; the top and bottom
    // rims are drawn in by `bevel` toward the outline's centre.
    void slab(const std::vector<Vector2>& outline, float y0, float y1, float bevel = 0);
    // A body of revolution about the y axis: (radius, y) pairs from bottom
    // to top; a radius of 0 at either end closes it in a point.
    void lathe(const std::vector<Vector2>& profile, int segments);
    // An ellipsoid of the given radii.
    void ellipsoid(const Vector3& centre, const Vector3& radii, int segments = 16, int bands = 10);
    // A round bar from a to b, radius r, with flat ends.
    void cylinder(const Vector3& a, const Vector3& b, float r, int segments = 12, float r2 = -1);
    // An open, flat grid in y = 0 (the floor tile), normal +y.
    void plane(float width, float depth, int columns, int rows);

    // Unmirrored copy of every part added inside `parts`, then its mirror in x.
    void mirrored(const std::function<void()>& parts);

    // Bounds of everything built so far.
    Vector3 minimum() const;
    Vector3 maximum() const;

    // Lays the texture on: top faces by their (x, z) over the rectangle
    // u0..u1, v0..(v1 - side band); side faces by (horizontal, y) in the band.
    void mapBody(float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float sideBand = 0.125f);
    void mapWith(const std::function<Vector2(const CVertex&)>& uvOf);
    // Moves every vertex (after building; e.g. to put the origin elsewhere).
    void translate(const Vector3& offset);
    // Uniformly scales so that the x extent becomes `width`.
    void scaleToWidth(float width);

    const std::vector<CVertex>& vertices() const { return verts; }
    const std::vector<unsigned>& indices() const { return tris; }

    // A shell of points and triangles (three indices each); a closed one is
    // turned to face outward as a whole.
    void shell(std::vector<Vector3> points, std::vector<unsigned> faces, bool closed);

    // Leaves out every triangle that lies within a closed convex shell of
    // another part on the same bone: no view ever shows it, yet a renderer
    // would still rasterise it. For opaque bodies: through a transparent
    // one it would show.
    void leaveOutEnclosed();
    // Orders the triangles highest first, so that seen from above the depth
    // test turns away what an earlier triangle hides before it is shaded.
    // The vertices follow in the order of their first use.
    void orderHighestFirst();

private:
    // A shell as it was added, for what one shell can tell of another.
    struct CPart {
        bool closed;
        unsigned short bone;
    };

    void addPart(bool closed);
    const Vector3& cornerOf(size_t triangle, int k) const { return verts[tris[3 * triangle + size_t(k)]].position; }
    Vector3 normalOf(size_t triangle) const;
    bool isConvex(const std::vector<size_t>& triangles) const;
    bool enclosedBy(size_t triangle, const std::vector<size_t>& solid) const;
    // Keeps the triangles listed, in that order, and only the vertices they
    // use.
    void keepTriangles(const std::vector<size_t>& order);

    Ogre::Matrix4 transform = Ogre::Matrix4::IDENTITY;
    unsigned short bone = 0;
    float crease = 35;
    std::vector<CVertex> verts;
    std::vector<unsigned> tris;
    std::vector<CPart> parts;
    std::vector<size_t> partOf; // of each triangle
};

// A ring of n points on an ellipse in the plane y = height.
Ring ellipseRing(float rx, float rz, float y, int n, float phase = 0);
// A rectangle ring (corners cut by `cut`) in the plane y = height.
Ring rectRing(float hx, float hz, float y, float cut = 0);
// Makes an affine transform from translation, rotation (degrees about x, y, z
// in that order) and scale.
Ogre::Matrix4 placement(const Vector3& at, const Vector3& degrees = Vector3::ZERO,
                        const Vector3& scale = Vector3::UNIT_SCALE);
