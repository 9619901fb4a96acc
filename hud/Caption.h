#pragma once
// One line of text in a box on an overlay layer.

#include "hud/Vertex.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreString.h>
#include <OgreVector.h>

namespace Hud {

struct FontData;
class Layer;

enum TextAlignment { TEXT_ALIGN_LEFT = 0, TEXT_ALIGN_RIGHT = 1, TEXT_ALIGN_CENTRE = 2 };
enum VerticalAlignment { VERTICAL_ALIGN_TOP = 0, VERTICAL_ALIGN_MIDDLE = 1, VERTICAL_ALIGN_BOTTOM = 2 };

class Caption : public Ogre::GeneralAllocatedObject {
public:
    // Without a font the caption never produces vertices.
    Caption(Layer* layer, const FontData* font, float left, float top, const Ogre::String& text);

    // Each setter marks the caption and its layer for redraw.
    void setText(const Ogre::String& text);
    void setWidth(float width);
    void setHeight(float height);
    void setPosition(float left, float top);

    // The width and height the text needs: the line height, and the pen
    // travel over every character (no spacing after the last glyph).
    Ogre::Vector2 measureText() const;

    // Rebuilds `vertices` in pixels and clears `dirty`.
    void redraw();

    Layer* const layer;
    const FontData* const font;
    float left, top;
    float width = 0;  // 0 turns clipping off
    float height = 0;
    TextAlignment horizontalAlignment = TEXT_ALIGN_LEFT;
    VerticalAlignment verticalAlignment = VERTICAL_ALIGN_TOP;
    Ogre::String text; // one byte per character, codes 0 to 255
    Ogre::ColourValue colour = Ogre::ColourValue(1, 1, 1, 1);
    Ogre::ColourValue background = Ogre::ColourValue(1, 1, 1, 0); // drawn when alpha > 0
    bool dirty;
    VertexArray vertices;
    // Index in `text` of the first character the last redraw left out at
    // the box's left or right edge; -1 when none.
    int clippedLeftIndex = -1;
    int clippedRightIndex = -1;

private:
    void touch();
};

} // namespace Hud
