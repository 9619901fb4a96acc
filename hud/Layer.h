#pragma once
// One layer of a screen: rectangles under captions, all of one drawing index.

#include "hud/Vertex.h"

#include <OgrePrerequisites.h>
#include <OgreString.h>

#include <list>

namespace Hud {

class Caption;
class LayerContainer;
class Rectangle;

class Layer : public Ogre::GeneralAllocatedObject {
public:
    Layer(LayerContainer* parent, unsigned int index);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // A new rectangle is first drawn when its batch is rebuilt for another
    // reason; a new caption marks the layer itself.
    Rectangle* createRectangle(float left, float top, float width, float height);
    Caption* createCaption(unsigned int fontIndex, float left, float top, const Ogre::String& text);
    void destroyRectangle(Rectangle* rectangle);
    void destroyCaption(Caption* caption);
    void destroyAllRectangles();
    void destroyAllCaptions();

    // Asks the parent to rebuild this layer's batch at the next upload.
    void markDirty();
    void setAlphaModifier(float alpha);

    // Appends this layer's vertices to its batch, redrawing the elements
    // that changed (every element when forced), and maps them.
    void render(VertexArray& batchVertices, bool force);

    const unsigned int index;
    std::list<Rectangle*> rectangles; // owned, creation order
    std::list<Caption*> captions;     // owned, creation order
    LayerContainer* const parent;
    bool visible = true;
    float alphaModifier = 1.0f;
};

} // namespace Hud
