/*
 * Describes the vertex layout to Ogre and appends boxes to a vertex array as plain triangles. Both
 * forms of appendQuad() end in appendVertex(), the one-colour form by way of the per-corner one.
 */
#include "hud/Vertex.h"

#include <OgreHardwareVertexBuffer.h>

namespace Hud {

void describeVertex(Ogre::VertexDeclaration* declaration)
{
    // Each offset is the sum of the sizes before it: three floats make 12 bytes, four more make
    // 28, and the last two end at 36.
    declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    declaration->addElement(0, 12, Ogre::VET_FLOAT4, Ogre::VES_DIFFUSE);
    declaration->addElement(0, 28, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
}

void appendVertex(VertexArray& vertices, float x, float y, const Ogre::ColourValue& colour,
                  const Ogre::Vector2& uv)
{
    Vertex v;
    v.position = Ogre::Vector3(x, y, 0.0f);
    v.colour = colour;
    v.uv = uv;
    vertices.append(v);
}

void appendQuad(VertexArray& vertices, float left, float top, float right, float bottom,
                const Ogre::ColourValue colours[4], const Ogre::Vector2 uvs[4])
{
    // No index buffer is involved, so the two corners on the shared diagonal are written twice:
    // six vertices for each quad.
    appendVertex(vertices, left, bottom, colours[CORNER_BOTTOM_LEFT], uvs[CORNER_BOTTOM_LEFT]);
    appendVertex(vertices, right, top, colours[CORNER_TOP_RIGHT], uvs[CORNER_TOP_RIGHT]);
    appendVertex(vertices, left, top, colours[CORNER_TOP_LEFT], uvs[CORNER_TOP_LEFT]);
    appendVertex(vertices, left, bottom, colours[CORNER_BOTTOM_LEFT], uvs[CORNER_BOTTOM_LEFT]);
    appendVertex(vertices, right, bottom, colours[CORNER_BOTTOM_RIGHT], uvs[CORNER_BOTTOM_RIGHT]);
    appendVertex(vertices, right, top, colours[CORNER_TOP_RIGHT], uvs[CORNER_TOP_RIGHT]);
}

void appendQuad(VertexArray& vertices, float left, float top, float right, float bottom,
                const Ogre::ColourValue& colour, const Ogre::Vector2 uvs[4])
{
    const Ogre::ColourValue colours[4] = {colour, colour, colour, colour};
    appendQuad(vertices, left, top, right, bottom, colours, uvs);
}

} // namespace Hud
