#include "hud/Caption.h"

#include "hud/Atlas.h"
#include "hud/Layer.h"
#include "hud/LayerContainer.h"

#include <cmath>

namespace Hud {

namespace {

const unsigned int SPACE = 32;

// Walks the text the way it is drawn: a space moves the pen by the space
// length; a code outside the font is skipped without moving it; a glyph is
// placed after the gap that its left neighbour asks for (kerning pair or
// letter spacing), and only when a glyph came before it, so a text never
// starts or ends with spacing. `place` gets each glyph with its pen x.
template <typename Place>
float walkText(const FontData& font, const Ogre::String& text, float startX, Place place)
{
    float x = startX;
    unsigned int previousCode = 0;
    bool glyphBefore = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes above 127 are codes 128 to 255, never negative.
        unsigned int code = static_cast<unsigned char>(text[i]);
        if (code == SPACE) {
            x += font.spaceLength;
            previousCode = SPACE;
            continue;
        }
        const Glyph* glyph = font.glyphFor(code);
        if (!glyph) {
            previousCode = 0;
            continue;
        }
        if (glyphBefore)
            x += font.kerningValue(*glyph, previousCode);
        place(*glyph, i, x);
        x += glyph->advance;
        previousCode = code;
        glyphBefore = true;
    }
    return x;
}

} // namespace

Caption::Caption(Layer* layer, const FontData* font, float left, float top,
                 const Ogre::String& text)
    : layer(layer), font(font), left(left), top(top), text(text), dirty(font != nullptr)
{
}

void Caption::touch()
{
    dirty = true;
    layer->markDirty();
}

void Caption::setText(const Ogre::String& newText)
{
    text = newText;
    touch();
}

void Caption::setWidth(float newWidth)
{
    width = newWidth;
    touch();
}

void Caption::setHeight(float newHeight)
{
    height = newHeight;
    touch();
}

void Caption::setPosition(float newLeft, float newTop)
{
    left = newLeft;
    top = newTop;
    touch();
}

Ogre::Vector2 Caption::measureText() const
{
    if (!font)
        return Ogre::Vector2::ZERO;
    float pen = walkText(*font, text, 0.0f, [](const Glyph&, std::size_t, float) {});
    return Ogre::Vector2(pen, font->lineHeight);
}

void Caption::redraw()
{
    vertices.clear();
    clippedLeftIndex = clippedRightIndex = -1;
    dirty = false;
    if (!font)
        return;

    const Atlas& atlas = *layer->parent->atlas;
    if (background.a > 0.0f) {
        const Ogre::Vector2 white[4] = {atlas.whitePixelUv, atlas.whitePixelUv,
                                        atlas.whitePixelUv, atlas.whitePixelUv};
        appendQuad(vertices, left, top, left + width, top + height, background, white);
    }

    const float tx = layer->parent->horizontalTexelOffset();
    const float ty = layer->parent->verticalTexelOffset();
    const float textWidth = measureText().x;
    const bool clipped = width != 0.0f;
    float x = 0.0f;
    bool clipLeft = false, clipRight = false;
    switch (horizontalAlignment) {
    case TEXT_ALIGN_LEFT:
        x = left;
        clipRight = clipped;
        break;
    case TEXT_ALIGN_RIGHT:
        x = left + width - textWidth;
        clipLeft = clipped;
        break;
    case TEXT_ALIGN_CENTRE:
        x = left + width * 0.5f - textWidth * 0.5f;
        clipLeft = clipRight = clipped;
        break;
    }
    float y = 0.0f;
    switch (verticalAlignment) {
    case VERTICAL_ALIGN_TOP:
        y = top;
        break;
    case VERTICAL_ALIGN_MIDDLE:
        y = top + height * 0.5f - font->lineHeight * 0.5f;
        break;
    case VERTICAL_ALIGN_BOTTOM:
        y = top + height - font->lineHeight;
        break;
    }
    // Glyphs start on whole pixels so that the unfiltered texture maps 1:1.
    x = std::floor(x);
    y = std::floor(y);

    const float leftEdge = left, rightEdge = left + width;
    walkText(*font, text, x, [&](const Glyph& glyph, std::size_t i, float penX) {
        float quadLeft = penX - tx;
        if (clipLeft && quadLeft < leftEdge) {
            if (clippedLeftIndex < 0)
                clippedLeftIndex = int(i);
            return;
        }
        float quadRight = penX + glyph.quadWidth;
        if (clipRight && quadRight > rightEdge) {
            if (clippedRightIndex < 0)
                clippedRightIndex = int(i);
            return;
        }
        float quadTop = y + glyph.verticalOffset - ty;
        float quadBottom = y + glyph.verticalOffset + glyph.quadHeight;
        appendQuad(vertices, quadLeft, quadTop, quadRight, quadBottom, colour, glyph.cornerUvs);
    });
}

} // namespace Hud
