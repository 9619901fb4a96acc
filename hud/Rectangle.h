#pragma once
// A filled box on an overlay layer that can show a sprite of the atlas.

#include "hud/Vertex.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreString.h>
#include <OgreVector.h>

namespace Hud {

class Layer;

class Rectangle : public Ogre::GeneralAllocatedObject {
public:
    Rectangle(Layer* layer, float left, float top, float width, float height);

    // Stretches the named sprite over the whole box; "" or "none" shows the
    // white texel again. A name the atlas lacks is logged and leaves the box
    // transparent rather than an opaque white block.
    void setBackgroundImage(const Ogre::String& spriteName);
    // Moves the box's top-left corner; its size stays. Marks it for redraw.
    void setPosition(float left, float top);

    // Rebuilds `vertices` in pixels and clears `dirty`.
    void redraw();

    Layer* const layer;
    float left, top, right, bottom;
    float borderWidth = 0; // 0 draws no border
    // Corners by Corner: top-left, top-right, bottom-right, bottom-left.
    Ogre::ColourValue backgroundColours[4];
    // Strips: top, bottom, right, left.
    Ogre::ColourValue borderColours[4];
    Ogre::Vector2 cornerUvs[4];
    bool dirty = true;
    VertexArray vertices;
    // The last sprite asked for was not in the atlas: no background.
    bool spriteMissing = false;

private:
    void touch();
    void drawBorder(float l, float t, float r, float b);
};

} // namespace Hud
