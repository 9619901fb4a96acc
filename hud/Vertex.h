#pragma once
// The overlay's one vertex layout and the quads every element is built of.

#include "hud/GrowArray.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <type_traits>

namespace Ogre {
class VertexDeclaration;
}

namespace Hud {

// Nine floats, 36 bytes: position x y z (pixels while elements build them,
// clip space once the container has mapped them; z is always 0), colour
// r g b a and texture coordinates u v.
struct Vertex {
    Ogre::Vector3 position;
    Ogre::ColourValue colour;
    Ogre::Vector2 uv;
};
static_assert(sizeof(Vertex) == 36, "the vertex buffer expects nine packed floats");
static_assert(std::is_trivially_copyable<Vertex>::value, "vertices are copied as raw floats");

typedef GrowArray<Vertex> VertexArray;

// Corner order of every quad's colours and texture coordinates.
enum Corner { CORNER_TOP_LEFT = 0, CORNER_TOP_RIGHT = 1, CORNER_BOTTOM_RIGHT = 2, CORNER_BOTTOM_LEFT = 3 };

// Source 0: position at byte 0, diffuse colour at 12, texture set 0 at 28.
void describeVertex(Ogre::VertexDeclaration* declaration);

void appendVertex(VertexArray& vertices, float x, float y, const Ogre::ColourValue& colour,
                  const Ogre::Vector2& uv);

// Two triangles in the order bottom-left, top-right, top-left, bottom-left,
// bottom-right, top-right; colours and uvs are given by Corner.
void appendQuad(VertexArray& vertices, float left, float top, float right, float bottom,
                const Ogre::ColourValue colours[4], const Ogre::Vector2 uvs[4]);

// The same quad in one colour.
void appendQuad(VertexArray& vertices, float left, float top, float right, float bottom,
                const Ogre::ColourValue& colour, const Ogre::Vector2 uvs[4]);

} // namespace Hud
