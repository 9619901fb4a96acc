/*
 * Turns simple shapes into indexed triangles whose vertices carry a normal, a mapping direction
 * and a bone. Most shapes only compute rings: loft joins them into faces, and shell places those,
 * turns them outward, splits vertices at hard edges and appends the result. The flat grid is
 * appended directly instead. Each append ends in addPart, which keeps the list of parts in step
 * with the triangles. Removing hidden triangles, sorting, texture mapping and scaling work on
 * everything added so far, so they belong after the building calls.
 */
#include "tools/assets/ShapeBuilder.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Shared by all builders and applied by shell after the builder's own transform, so the mirror
// plane is x = 0 of the finished body. It is the identity except during the second run in
// mirrored.
Ogre::Matrix4 gMirror = Ogre::Matrix4::IDENTITY;

// Twice the signed area of a, b, c, positive when they turn counter-clockwise: (0,0), (1,0), (0,1)
// gives 1.
float cross2(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects a counter-clockwise triangle. Points on an edge count as outside, so a vertex touching
// an ear does not block it.
bool insideTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c)
{
    return cross2(a, b, p) > 1e-9f && cross2(b, c, p) > 1e-9f && cross2(c, a, p) > 1e-9f;
}

// Ear clipping of a simple polygon; triangles keep the polygon's own turn.
std::vector<unsigned> triangulate(const std::vector<Vector2>& poly)
{
    std::vector<unsigned> out;
    const size_t n = poly.size();
    if (n < 3)
        return out;
    // Shoelace sum, twice the signed area; its sign tells which way the polygon turns.
    float area = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        area += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    // The working list always runs counter-clockwise, so the ear tests need only one sign. A
    // clockwise polygon is entered backwards, and emit swaps two corners to give its triangles the
    // original turn.
    std::vector<unsigned> left(n);
    for (size_t i = 0; i < n; ++i)
        left[i] = unsigned(area >= 0 ? i : n - 1 - i);
    auto emit = [&](unsigned a, unsigned b, unsigned c) {
        if (area >= 0) {
            out.insert(out.end(), {a, b, c});
        } else {
            out.insert(out.end(), {a, c, b});
        }
    };
    // Each round removes one corner or returns, so n - 3 rounds are enough; the guard is merely an
    // upper bound.
    size_t guard = 0;
    while (left.size() > 3 && guard < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            const unsigned a = left[(i + left.size() - 1) % left.size()], b = left[i],
                           c = left[(i + 1) % left.size()];
            // A reflex or straight corner cannot be an ear.
            if (cross2(poly[a], poly[b], poly[c]) <= 1e-9f)
                continue;
            // Another corner inside the triangle means that clipping would cut across the outline.
            bool blocked = false;
            for (unsigned k : left)
                if (k != a && k != b && k != c && insideTriangle(poly[k], poly[a], poly[b], poly[c])) {
                    blocked = true;
                    break;
                }
            if (blocked)
                continue;
            emit(a, b, c);
            // Only the tip b goes; a and c are now neighbours and are judged again in the next
            // round.
            left.erase(left.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Only collinear points remain: close with a fan.
            for (size_t i = 1; i + 1 < left.size(); ++i)
                emit(left[0], left[i], left[i + 1]);
            return out;
        }
        ++guard;
    }
    if (left.size() == 3)
        emit(left[0], left[1], left[2]);
    return out;
}

// Triangulates a 3D ring as seen along its own (Newell) normal.
std::vector<unsigned> triangulateRing(const std::vector<Vector3>& ring)
{
    // Summing over all edges gives a usable normal even when the ring is concave or not quite
    // flat, where three chosen corners might mislead.
    Vector3 normal = Vector3::ZERO;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        normal.x += (ring[j].y - ring[i].y) * (ring[j].z + ring[i].z);
        normal.y += (ring[j].z - ring[i].z) * (ring[j].x + ring[i].x);
        normal.z += (ring[j].x - ring[i].x) * (ring[j].y + ring[i].y);
    }
    normal.normalise();
    Vector3 axisU = normal.perpendicular();
    // U, V and the normal form a right-handed set, so the ring is counter-clockwise in the flat
    // view and the triangles keep its turn.
    Vector3 axisV = normal.crossProduct(axisU);
    std::vector<Vector2> flat;
    for (const Vector3& p : ring)
        flat.emplace_back(p.dotProduct(axisU), p.dotProduct(axisV));
    return triangulate(flat);
}

// A normal within 60 degrees of the vertical, up or down, counts as top, so undersides are mapped
// from above too. Other faces go by the larger horizontal part, and a tie goes to MAP_SIDE_Z.
FaceMapping mappingOf(const Vector3& n)
{
    if (std::fabs(n.y) >= 0.5f)
        return MAP_TOP;
    return std::fabs(n.x) > std::fabs(n.z) ? MAP_SIDE_X : MAP_SIDE_Z;
}

} // namespace

// Runs from +x toward +z, the same sense as rectRing. The first point is not repeated at the end,
// because loft closes the ring itself.
Ring ellipseRing(float rx, float rz, float y, int n, float phase)
{
    Ring r;
    for (int i = 0; i < n; ++i) {
        const float a = phase + Ogre::Math::TWO_PI * float(i) / float(n);
        r.emplace_back(rx * std::cos(a), y, rz * std::sin(a));
    }
    return r;
}

// Gives four points without a cut and eight with one. Rings that are to be joined must agree on
// this, since loft pairs points by index.
Ring rectRing(float hx, float hz, float y, float cut)
{
    if (cut <= 0)
        return {Vector3(-hx, y, -hz), Vector3(hx, y, -hz), Vector3(hx, y, hz), Vector3(-hx, y, hz)};
    return {Vector3(-hx + cut, y, -hz), Vector3(hx - cut, y, -hz), Vector3(hx, y, -hz + cut),
            Vector3(hx, y, hz - cut),   Vector3(hx - cut, y, hz),  Vector3(-hx + cut, y, hz),
            Vector3(-hx, y, hz - cut),  Vector3(-hx, y, -hz + cut)};
}

// The rightmost rotation acts first, so a point is scaled, turned about x, then y, then z, and
// finally moved.
Ogre::Matrix4 placement(const Vector3& at, const Vector3& degrees, const Vector3& scale)
{
    const Ogre::Quaternion q =
        Ogre::Quaternion(Ogre::Degree(degrees.z), Vector3::UNIT_Z)
        * Ogre::Quaternion(Ogre::Degree(degrees.y), Vector3::UNIT_Y)
        * Ogre::Quaternion(Ogre::Degree(degrees.x), Vector3::UNIT_X);
    Ogre::Matrix4 m;
    m.makeTransform(at, scale, q);
    return m;
}

// Needs at least one ring and no empty ones. Neighbouring rings of more than one point must have
// equal counts, because point j is joined to point j of the next ring.
void CShapeBuilder::loft(const std::vector<Ring>& rings, bool capStart, bool capEnd)
{
    std::vector<Vector3> points;
    // Index of each ring's first point within the joined list.
    std::vector<size_t> start;
    for (const Ring& r : rings) {
        start.push_back(points.size());
        points.insert(points.end(), r.begin(), r.end());
    }
    std::vector<unsigned> faces;
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        const size_t na = rings[k].size(), nb = rings[k + 1].size();
        const unsigned a0 = unsigned(start[k]), b0 = unsigned(start[k + 1]);
        if (na > 1 && nb > 1) {
            // Each step makes a quad of two triangles, and the modulo closes the ring. With two
            // rings of four, j = 3 joins points 3, 0, 4 and 3, 4, 7.
            for (size_t j = 0; j < na; ++j) {
                const unsigned a = a0 + unsigned(j), a1 = a0 + unsigned((j + 1) % na);
                const unsigned b = b0 + unsigned(j), b1 = b0 + unsigned((j + 1) % nb);
                faces.insert(faces.end(), {a, a1, b1, a, b1, b});
            }
        } else if (na > 1) {
            // The next ring is an apex, so one triangle per edge runs to its only point.
            for (size_t j = 0; j < na; ++j)
                faces.insert(faces.end(), {a0 + unsigned(j), a0 + unsigned((j + 1) % na), b0});
        } else {
            for (size_t j = 0; j < nb; ++j)
                faces.insert(faces.end(), {a0, b0 + unsigned((j + 1) % nb), b0 + unsigned(j)});
        }
    }
    // The two caps face opposite ways, so the first is reversed. Every edge shared with the sides
    // is then run once in each direction, which shell needs because it turns a shell only as a
    // whole.
    auto cap = [&](size_t k, bool reversed) {
        std::vector<unsigned> local = triangulateRing(rings[k]);
        for (size_t i = 0; i < local.size(); i += 3) {
            unsigned a = unsigned(start[k]) + local[i], b = unsigned(start[k]) + local[i + 1],
                     c = unsigned(start[k]) + local[i + 2];
            if (reversed)
                std::swap(b, c);
            faces.insert(faces.end(), {a, b, c});
        }
    };
    // An apex closes its end as well as a cap does.
    const bool closed = (capStart || rings.front().size() == 1) && (capEnd || rings.back().size() == 1);
    if (capStart && rings.front().size() > 2)
        cap(0, true);
    if (capEnd && rings.back().size() > 2)
        cap(rings.size() - 1, false);
    shell(points, faces, closed);
}

// Takes copies because it moves the points and may turn the faces. An open shell has no inside to
// judge by, so its faces keep the order given.
void CShapeBuilder::shell(std::vector<Vector3> points, std::vector<unsigned> faces, bool closed)
{
    const Ogre::Matrix4 m = gMirror * transform;
    for (Vector3& p : points)
        p = m * p;
    if (closed) {
        // Sums six times the signed volume of the tetrahedra between each face and the origin. For
        // a closed shell the sum does not depend on where the origin lies; a negative one means
        // the faces look inward, as happens after mirroring.
        double volume = 0;
        for (size_t i = 0; i < faces.size(); i += 3)
            volume += points[faces[i]].dotProduct(points[faces[i + 1]].crossProduct(points[faces[i + 2]]));
        if (volume < 0)
            for (size_t i = 0; i < faces.size(); i += 3)
                std::swap(faces[i + 1], faces[i + 2]);
    }
    const size_t faceCount = faces.size() / 3;
    std::vector<Vector3> faceNormal(faceCount);
    std::vector<std::vector<size_t>> incident(points.size());
    for (size_t f = 0; f < faceCount; ++f) {
        const Vector3& a = points[faces[3 * f]];
        const Vector3& b = points[faces[3 * f + 1]];
        const Vector3& c = points[faces[3 * f + 2]];
        faceNormal[f] = (b - a).crossProduct(c - a); // length = twice the area
        for (int k = 0; k < 3; ++k)
            incident[faces[3 * f + k]].push_back(f);
    }
    const float cosCrease = std::cos(Ogre::Degree(crease).valueRadians());
    // Per point: clusters of incident faces that share one vertex.
    std::map<std::pair<unsigned, size_t>, unsigned> vertexOf;
    // Faces that meet smoothly at a point share a vertex, while a hard edge splits it. A box
    // without bevel has 8 points but gets 24 vertices, one per corner of each side.
    for (unsigned p = 0; p < points.size(); ++p) {
        std::vector<std::vector<size_t>> clusters;
        std::vector<Vector3> reps;
        std::vector<FaceMapping> maps;
        for (size_t f : incident[p]) {
            Vector3 n = faceNormal[f].normalisedCopy();
            const FaceMapping fm = mappingOf(n);
            size_t c = 0;
            // A face is compared with the first face of the cluster, not with its average, so a
            // chain of small bends cannot creep past the crease. At 35 degrees, faces at 0, 30 and
            // 60 give two clusters: 30 joins 0, and 60 starts its own. The mapping must match too,
            // because a vertex has only one texture position.
            for (; c < clusters.size(); ++c)
                if (maps[c] == fm && reps[c].dotProduct(n) >= cosCrease)
                    break;
            if (c == clusters.size()) {
                clusters.emplace_back();
                reps.push_back(n);
                maps.push_back(fm);
            }
            clusters[c].push_back(f);
        }
        for (size_t c = 0; c < clusters.size(); ++c) {
            // The normals are summed at full length, so larger faces weigh more and slivers hardly
            // tilt the result.
            Vector3 sum = Vector3::ZERO;
            for (size_t f : clusters[c])
                sum += faceNormal[f];
            CVertex v;
            v.position = points[p];
            v.normal = sum.normalisedCopy();
            v.mapping = maps[c];
            v.bone = bone;
            // Counted over the whole builder, so the indices of earlier shells remain valid.
            const unsigned index = unsigned(verts.size());
            verts.push_back(v);
            for (size_t f : clusters[c])
                vertexOf[{p, f}] = index;
        }
    }
    for (size_t f = 0; f < faceCount; ++f) {
        if (faceNormal[f].squaredLength() < 1e-14f)
            continue; // degenerate sliver
        for (int k = 0; k < 3; ++k)
            tris.push_back(vertexOf[{faces[3 * f + k], f}]);
    }
    addPart(closed);
}

// Must follow the new triangles: resize fills only the entries it adds. If 12 triangles belong to
// part 0 and 20 are appended, entries 12 to 31 become part 1.
void CShapeBuilder::addPart(bool closed)
{
    parts.push_back({closed, bone});
    partOf.resize(tris.size() / 3, parts.size() - 1);
}

namespace {

// How far in front of a face's plane a point may lie and still count as
// on it, in the units the body is built in.
constexpr float ON_PLANE = 1e-3f;

} // namespace

// Taken from the corners rather than the stored vertex normals, which are smoothed across faces.
// It points outward only as far as the winding does.
Vector3 CShapeBuilder::normalOf(size_t triangle) const
{
    const Vector3& a = cornerOf(triangle, 0);
    return (cornerOf(triangle, 1) - a).crossProduct(cornerOf(triangle, 2) - a).normalisedCopy();
}

// Convex means that no corner lies in front of any face's plane. Every face is tested against
// every corner, so the cost grows with the square of the triangle count.
bool CShapeBuilder::isConvex(const std::vector<size_t>& triangles) const
{
    for (size_t face : triangles) {
        const Vector3 n = normalOf(face);
        for (size_t other : triangles)
            for (int k = 0; k < 3; ++k)
                if (n.dotProduct(cornerOf(other, k) - cornerOf(face, 0)) > ON_PLANE)
                    return false;
    }
    return true;
}

// Within a convex shell is behind every one of its faces. A triangle that
// lies on the shell's surface is not within it: its centre is not behind
// the face it lies on.
bool CShapeBuilder::enclosedBy(size_t triangle, const std::vector<size_t>& solid) const
{
    const Vector3 centre = (cornerOf(triangle, 0) + cornerOf(triangle, 1) + cornerOf(triangle, 2)) / 3;
    for (size_t face : solid) {
        const Vector3 n = normalOf(face);
        const Vector3& onFace = cornerOf(face, 0);
        // A plane's back side is itself convex, so testing the three corners covers the whole
        // triangle.
        for (int k = 0; k < 3; ++k)
            if (n.dotProduct(cornerOf(triangle, k) - onFace) > ON_PLANE)
                return false;
        if (n.dotProduct(centre - onFace) > -ON_PLANE)
            return false;
    }
    return true;
}

// All tests run against the complete body and the result is applied once at the end, so the order
// of the parts does not affect what is dropped.
void CShapeBuilder::leaveOutEnclosed()
{
    std::vector<std::vector<size_t>> trianglesOf(parts.size());
    for (size_t t = 0; t < partOf.size(); ++t)
        trianglesOf[partOf[t]].push_back(t);
    std::vector<size_t> solids;
    // The test in enclosedBy holds only for convex shells; behind every face of a dented one is
    // not the same as inside it.
    for (size_t p = 0; p < parts.size(); ++p)
        if (parts[p].closed && isConvex(trianglesOf[p]))
            solids.push_back(p);
    std::vector<size_t> kept;
    for (size_t t = 0; t < partOf.size(); ++t) {
        const size_t part = partOf[t];
        bool enclosed = false;
        // Parts on different bones may move apart and reveal what was covered, so only solids on
        // the same bone count.
        for (size_t solid : solids)
            enclosed = enclosed
                       || (solid != part && parts[solid].bone == parts[part].bone
                           && enclosedBy(t, trianglesOf[solid]));
        if (!enclosed)
            kept.push_back(t);
    }
    keepTriangles(kept);
}

void CShapeBuilder::orderHighestFirst()
{
    std::vector<size_t> order(partOf.size());
    std::vector<float> height(order.size());
    for (size_t t = 0; t < order.size(); ++t) {
        order[t] = t;
        // The sum of the three heights sorts like their mean, so the division is spared.
        height[t] = cornerOf(t, 0).y + cornerOf(t, 1).y + cornerOf(t, 2).y;
    }
    // Stable, so triangles of equal height keep their building order and the output is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return height[a] > height[b]; });
    keepTriangles(order);
}

// Renumbers vertices as they are first met: keeping only the second triangle of 0 1 2, 2 1 3 gives
// indices 0 1 2 over the old vertices 2, 1, 3. The list of parts is left alone, so part numbers
// stay valid even for parts that lost all their triangles.
void CShapeBuilder::keepTriangles(const std::vector<size_t>& order)
{
    std::vector<unsigned> renumbered(verts.size(), ~0u);
    std::vector<CVertex> used;
    std::vector<unsigned> keptTris;
    std::vector<size_t> keptParts;
    for (size_t t : order) {
        for (int k = 0; k < 3; ++k) {
            // A reference, so the number assigned below is found again at the next use of this
            // vertex.
            unsigned& index = renumbered[tris[3 * t + size_t(k)]];
            if (index == ~0u) {
                index = unsigned(used.size());
                used.push_back(verts[tris[3 * t + size_t(k)]]);
            }
            keptTris.push_back(index);
        }
        keptParts.push_back(partOf[t]);
    }
    verts = std::move(used);
    tris = std::move(keptTris);
    partOf = std::move(keptParts);
}

// A bevelled box is four eight-point rings from bottom to top. For size 2 and bevel 0.2 they lie
// at y = -1, -0.8, 0.8 and 1 with half widths 0.8, 1, 1 and 0.8.
void CShapeBuilder::box(const Vector3& centre, const Vector3& size, float bevel)
{
    const Vector3 h = size * 0.5f;
    std::vector<Ring> rings;
    if (bevel <= 0) {
        rings = {rectRing(h.x, h.z, -h.y), rectRing(h.x, h.z, h.y)};
    } else {
        rings = {rectRing(h.x - bevel, h.z - bevel, -h.y, bevel), rectRing(h.x, h.z, -h.y + bevel, bevel),
                 rectRing(h.x, h.z, h.y - bevel, bevel), rectRing(h.x - bevel, h.z - bevel, h.y, bevel)};
    }
    for (Ring& r : rings)
        for (Vector3& p : r)
            p += centre;
    loft(rings);
}

void CShapeBuilder::slab(const std::vector<Vector2>& outline, float y0, float y1, float bevel)
{
    // The mean of the outline's points, which must not be empty.
    Vector2 centre = Vector2::ZERO;
    for (const Vector2& p : outline)
        centre += p;
    centre /= float(outline.size());
    auto ringAt = [&](float y, float inset) {
        Ring r;
        for (const Vector2& p : outline) {
            Vector2 d = p - centre;
            const float len = d.length();
            // Moves the point straight toward the centre, not at right angles to the edges: one at
            // distance 2 with inset 0.5 ends at 1.5. A point on the centre has no direction and
            // stays.
            const Vector2 q = len > 1e-6f ? p - d / len * inset : p;
            r.emplace_back(q.x, y, q.y);
        }
        return r;
    };
    if (bevel <= 0)
        loft({ringAt(y0, 0), ringAt(y1, 0)});
    else
        loft({ringAt(y0, bevel), ringAt(y0 + bevel, 0), ringAt(y1 - bevel, 0), ringAt(y1, bevel)});
}

void CShapeBuilder::lathe(const std::vector<Vector2>& profile, int segments)
{
    std::vector<Ring> rings;
    for (const Vector2& p : profile) {
        // A full ring of radius 0 would be many equal points; a single one lets loft build a clean
        // fan.
        if (p.x <= 1e-6f)
            rings.push_back({Vector3(0, p.y, 0)});
        else
            rings.push_back(ellipseRing(p.x, p.x, p.y, segments));
    }
    loft(rings);
}

void CShapeBuilder::ellipsoid(const Vector3& centre, const Vector3& radii, int segments, int bands)
{
    std::vector<Ring> rings;
    for (int i = 0; i <= bands; ++i) {
        const float a = -Ogre::Math::HALF_PI + Ogre::Math::PI * float(i) / float(bands);
        const float y = std::sin(a) * radii.y, r = std::cos(a);
        // The poles are set as single points, because the computed cosine there is not exactly 0
        // and would leave a tiny ring. Ten bands thus give nine rings between two poles.
        if (i == 0 || i == bands) {
            rings.push_back({Vector3(centre.x, centre.y + y, centre.z)});
            continue;
        }
        Ring ring = ellipseRing(radii.x * r, radii.z * r, y, segments);
        for (Vector3& p : ring)
            p += Vector3(centre.x, centre.y, centre.z);
        rings.push_back(ring);
    }
    loft(rings);
}

void CShapeBuilder::cylinder(const Vector3& a, const Vector3& b, float r, int segments, float r2)
{
    if (r2 < 0)
        r2 = r;
    Vector3 axis = b - a;
    // normalise returns the former length, which is checked below so that a bar from a point to
    // itself adds nothing.
    const float len = axis.normalise();
    Vector3 u = axis.perpendicular();
    Vector3 v = axis.crossProduct(u);
    auto ringAt = [&](const Vector3& c, float radius) {
        Ring ring;
        for (int i = 0; i < segments; ++i) {
            const float t = Ogre::Math::TWO_PI * float(i) / float(segments);
            ring.push_back(c + (u * std::cos(t) + v * std::sin(t)) * radius);
        }
        return ring;
    };
    if (len <= 0)
        return;
    // An end radius of 0 makes a cone with its tip at b.
    if (r2 <= 1e-6f)
        loft({ringAt(a, r), {b}});
    else
        loft({ringAt(a, r), ringAt(b, r2)});
}

// Bypasses shell, so neither the transform nor the mirror applies here; the bone does. Both counts
// must be at least 1, since they are divisors.
void CShapeBuilder::plane(float width, float depth, int columns, int rows)
{
    const unsigned first = unsigned(verts.size());
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            CVertex v;
            v.position = Vector3(-width * 0.5f + width * float(i) / float(columns), 0,
                                 -depth * 0.5f + depth * float(j) / float(rows));
            v.normal = Vector3::UNIT_Y;
            v.bone = bone;
            verts.push_back(v);
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // A row holds columns + 1 vertices. With two columns, the cell j = 1, i = 1 has
            // corners 4, 5, 7 and 8 after first.
            const unsigned a = first + unsigned(j * (columns + 1) + i), b = a + 1,
                           c = a + unsigned(columns + 1), d = c + 1;
            // Counter-clockwise seen from above (+y).
            tris.insert(tris.end(), {a, c, d, a, d, b});
        }
    addPart(false);
}

// Runs the callback twice, so it must add the same parts each time; a transform or bone it leaves
// set carries over into the second run. Calls must not be nested, because the inner one ends by
// resetting the shared mirror.
void CShapeBuilder::mirrored(const std::function<void()>& parts)
{
    parts();
    gMirror = placement(Vector3::ZERO, Vector3::ZERO, Vector3(-1, 1, 1));
    parts();
    gMirror = Ogre::Matrix4::IDENTITY;
}

Vector3 CShapeBuilder::minimum() const
{
    // Starts beyond any real coordinate so that the first vertex replaces it. With no vertices the
    // huge value itself is returned, and minimum exceeds maximum.
    Vector3 m(1e30f, 1e30f, 1e30f);
    for (const CVertex& v : verts)
        m.makeFloor(v.position);
    return m;
}

Vector3 CShapeBuilder::maximum() const
{
    Vector3 m(-1e30f, -1e30f, -1e30f);
    for (const CVertex& v : verts)
        m.makeCeil(v.position);
    return m;
}

// Positions are taken relative to the bounds of the whole body, so call this once all parts are
// in. With the defaults, top faces use v from 0 to 0.875; side faces run from 0.875 at the highest
// point to 1 at the lowest.
void CShapeBuilder::mapBody(float u0, float v0, float u1, float v1, float sideBand)
{
    const Vector3 lo = minimum(), hi = maximum(), size = hi - lo;
    const float vTop = v1 - sideBand;
    for (CVertex& v : verts) {
        // The lower limit avoids a division by zero for a flat body such as the grid, which has no
        // height.
        const Vector3 t = (v.position - lo) / Vector3(std::max(size.x, 1e-6f), std::max(size.y, 1e-6f),
                                                      std::max(size.z, 1e-6f));
        if (v.mapping == MAP_TOP || sideBand <= 0) {
            v.uv = Vector2(u0 + (u1 - u0) * t.x, v0 + (vTop - v0) * t.z);
        } else {
            // A face looking along z spreads across x, and one looking along x spreads across z.
            const float along = v.mapping == MAP_SIDE_Z ? t.x : t.z;
            v.uv = Vector2(u0 + (u1 - u0) * along, vTop + sideBand * (1 - t.y));
        }
    }
}

void CShapeBuilder::mapWith(const std::function<Vector2(const CVertex&)>& uvOf)
{
    for (CVertex& v : verts)
        v.uv = uvOf(v);
}

void CShapeBuilder::translate(const Vector3& offset)
{
    for (CVertex& v : verts)
        v.position += offset;
}

// Scales about the origin, not the body's centre, so an off-centre body also shifts. An x extent
// of -2 to 2 brought to width 6 gives k = 1.5. The extent must not be zero; normals need no change
// because the scale is uniform.
void CShapeBuilder::scaleToWidth(float width)
{
    const float k = width / (maximum().x - minimum().x);
    for (CVertex& v : verts)
        v.position *= k;
}
