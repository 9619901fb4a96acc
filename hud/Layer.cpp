/*
 * Gathers the rectangles and captions of one drawing index into the vertex batch that its
 * container uploads. A change travels up as a mark: markDirty has the container flag this index's
 * batch, and the next upload calls render back. There, elements that changed rebuild their own
 * vertices, the others are copied as they stand, and the layer's alpha and the container's mapping
 * are applied to the copies. Rectangles go in before captions, so text lies over pictures.
 */
#include "hud/Layer.h"

#include "hud/Atlas.h"
#include "hud/Caption.h"
#include "hud/LayerContainer.h"
#include "hud/OwnedList.h"
#include "hud/Rectangle.h"

#include <OgreLogManager.h>

namespace Hud {

namespace {

template <typename Element>
void appendElement(Element* element, VertexArray& batchVertices, bool force)
{
    if (element->dirty || force)
        element->redraw();
    for (const Vertex& vertex : element->vertices)
        batchVertices.append(vertex);
}

} // namespace

Layer::Layer(LayerContainer* parent, unsigned int index) : index(index), parent(parent) {}

Layer::~Layer()
{
    destroyAllRectangles();
    destroyAllCaptions();
}

Rectangle* Layer::createRectangle(float left, float top, float width, float height)
{
    Rectangle* rectangle = OGRE_NEW Rectangle(this, left, top, width, height);
    rectangles.push_back(rectangle);
    return rectangle;
}

Caption* Layer::createCaption(unsigned int fontIndex, float left, float top,
                              const Ogre::String& text)
{
    const FontData* font = parent->atlas->font(fontIndex);
    if (!font)
        Ogre::LogManager::getSingleton().logMessage(
            "HUD caption \"" + text + "\": the atlas has no font " + std::to_string(fontIndex)
                + "; the caption stays empty",
            Ogre::LML_NORMAL);
    Caption* caption = OGRE_NEW Caption(this, font, left, top, text);
    captions.push_back(caption);
    // A caption without a font yields no vertices, so the batch can stay as it is.
    if (font)
        markDirty();
    return caption;
}

void Layer::destroyRectangle(Rectangle* rectangle)
{
    if (destroyOwned(rectangles, rectangle))
        markDirty();
}

void Layer::destroyCaption(Caption* caption)
{
    if (destroyOwned(captions, caption))
        markDirty();
}

void Layer::destroyAllRectangles()
{
    destroyAll(rectangles);
}

void Layer::destroyAllCaptions()
{
    destroyAll(captions);
}

void Layer::markDirty()
{
    parent->requestBatchRedraw(index);
}

void Layer::setAlphaModifier(float alpha)
{
    alphaModifier = alpha;
    markDirty();
}

void Layer::render(VertexArray& batchVertices, bool force)
{
    // Dirty elements are not redrawn here and keep their flag, so they catch up once the modifier
    // is above 0.
    if (alphaModifier == 0.0f)
        return;
    // Layers of the same index share the batch. If an earlier one left 12 vertices, work starts at
    // 12, so its alpha and mapping are not applied twice.
    std::size_t first = batchVertices.size;
    for (Rectangle* rectangle : rectangles)
        appendElement(rectangle, batchVertices, force);
    for (Caption* caption : captions)
        appendElement(caption, batchVertices, force);
    // The elements keep their own alpha, so the modifier can be undone
    // without redrawing them.
    if (alphaModifier != 1.0f)
        for (std::size_t i = first; i < batchVertices.size; ++i)
            batchVertices[i].colour.a *= alphaModifier;
    parent->transformVertices(batchVertices, first, batchVertices.size);
}

} // namespace Hud
