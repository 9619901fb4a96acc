/*
 * Turns a box with an optional border and sprite into coloured, textured quads in pixels. Setters
 * change the state and call touch, which flags both the rectangle and its layer's batch; the layer
 * later calls redraw to rebuild the vertices. Plain fills and borders use the atlas's white texel,
 * so they draw with the same texture as sprites and fit in the same batch.
 */
#include "hud/Rectangle.h"

#include "hud/Atlas.h"
#include "hud/Layer.h"
#include "hud/LayerContainer.h"

#include <OgreLogManager.h>

namespace Hud {

namespace {

// The values index borderColours, so their order fixes which colour belongs to which side.
enum BorderStrip { BORDER_TOP = 0, BORDER_BOTTOM = 1, BORDER_RIGHT = 2, BORDER_LEFT = 3 };

} // namespace

Rectangle::Rectangle(Layer* layer, float left, float top, float width, float height)
    : layer(layer), left(left), top(top), right(left + width), bottom(top + height)
{
    const Ogre::Vector2& white = layer->parent->atlas->whitePixelUv;
    for (int i = 0; i < 4; ++i) {
        backgroundColours[i] = Ogre::ColourValue::White;
        borderColours[i] = Ogre::ColourValue::White;
        cornerUvs[i] = white;
    }
}

void Rectangle::touch()
{
    dirty = true;
    layer->markDirty();
}

void Rectangle::setPosition(float newLeft, float newTop)
{
    // Right and bottom are stored as edges, so they move by the same distance to keep the size.
    // This needs the old left and top: moving left from 10 to 30 takes right from 110 to 130.
    right += newLeft - left;
    bottom += newTop - top;
    left = newLeft;
    top = newTop;
    touch();
}

void Rectangle::setBackgroundImage(const Ogre::String& spriteName)
{
    const Atlas& atlas = *layer->parent->atlas;
    if (spriteName.empty() || spriteName == "none") {
        for (Ogre::Vector2& uv : cornerUvs)
            uv = atlas.whitePixelUv;
        spriteMissing = false;
        touch();
        return;
    }
    const Sprite* sprite = atlas.sprite(spriteName);
    if (!sprite) {
        Ogre::LogManager::getSingleton().logMessage(
            "HUD atlas " + atlas.atlasTexture->getName() + " has no sprite \"" + spriteName
                + "\"; the picture is left out",
            Ogre::LML_NORMAL);
        // The old texture coordinates stay, but redraw leaves the background out until a known
        // sprite or "none" is set. The border is still drawn.
        spriteMissing = true;
        touch();
        return;
    }
    // Half-texel shifts keep the sprite's edges on its own texels on render
    // systems whose pixel centres are offset.
    const float hu = layer->parent->horizontalTexelOffset() * atlas.invTextureWidth;
    const float hv = layer->parent->verticalTexelOffset() * atlas.invTextureHeight;
    cornerUvs[CORNER_TOP_LEFT] = Ogre::Vector2(sprite->edgeLeft - hu, sprite->edgeTop - hv);
    cornerUvs[CORNER_TOP_RIGHT] = Ogre::Vector2(sprite->edgeRight + hu, sprite->edgeTop - hv);
    cornerUvs[CORNER_BOTTOM_RIGHT] = Ogre::Vector2(sprite->edgeRight + hu, sprite->edgeBottom + hv);
    cornerUvs[CORNER_BOTTOM_LEFT] = Ogre::Vector2(sprite->edgeLeft - hu, sprite->edgeBottom + hv);
    spriteMissing = false;
    touch();
}

void Rectangle::redraw()
{
    vertices.clear();
    dirty = false;
    const float tx = layer->parent->horizontalTexelOffset();
    const float ty = layer->parent->verticalTexelOffset();
    const float l = left + tx, t = top + ty, r = right + tx, b = bottom + ty;
    // The border goes in first, so the background would cover it wherever the two met.
    if (borderWidth != 0.0f)
        drawBorder(l, t, r, b);
    // The top-left corner's alpha decides for the whole background.
    if (backgroundColours[CORNER_TOP_LEFT].a != 0.0f && !spriteMissing)
        appendQuad(vertices, l, t, r, b, backgroundColours, cornerUvs);
}

// Draws the border outside the box as four trapezoids of two triangles each, joined along the
// corner diagonals so that sides of different colours meet without overlapping. With width 2, a
// box from (10, 20) to (110, 70) gets outer corners at (8, 18) and (112, 72).
void Rectangle::drawBorder(float l, float t, float r, float b)
{
    const float w = borderWidth;
    const float ol = l - w, ot = t - w, orr = r + w, ob = b + w;
    const Ogre::Vector2& uv = layer->parent->atlas->whitePixelUv;
    auto strip = [&](BorderStrip which, const float (&points)[6][2]) {
        for (const auto& point : points)
            appendVertex(vertices, point[0], point[1], borderColours[which], uv);
    };
    // All eight triangles wind the same way, counter-clockwise with y pointing down; a strip with
    // reversed points would vanish under back-face culling.
    strip(BORDER_TOP, {{l, t}, {orr, ot}, {ol, ot}, {l, t}, {r, t}, {orr, ot}});
    strip(BORDER_RIGHT, {{r, b}, {orr, ot}, {r, t}, {r, b}, {orr, ob}, {orr, ot}});
    strip(BORDER_BOTTOM, {{ol, ob}, {r, b}, {l, b}, {ol, ob}, {orr, ob}, {r, b}});
    strip(BORDER_LEFT, {{ol, ob}, {l, t}, {ol, ot}, {ol, ob}, {l, b}, {l, t}});
}

} // namespace Hud
