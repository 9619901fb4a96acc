#pragma once
// What a screen has in common with any surface the overlay draws on: its
// layers, the batches that group them by index, and the one vertex buffer
// they are all copied into.

#include "hud/Vertex.h"

#include <OgreHardwareVertexBuffer.h>
#include <OgrePrerequisites.h>

#include <cstddef>
#include <list>
#include <map>

namespace Ogre {
class RenderOperation;
}

namespace Hud {

class Atlas;
class Layer;

// The quads a new vertex buffer has room for; it grows from there.
const unsigned int INITIAL_QUADS = 32;

// All layers of one index, in creation order, and their vertices.
struct LayerBatch {
    std::list<Layer*> layers; // not owned
    VertexArray vertices;
    bool needsRedraw = false;
};

class LayerContainer : public Ogre::GeneralAllocatedObject {
public:
    // `renderOperation` is the container's own, filled by createVertexBuffer
    // (it may not be constructed yet while this constructor runs).
    LayerContainer(Atlas* atlas, Ogre::RenderOperation* renderOperation);
    virtual ~LayerContainer();
    LayerContainer(const LayerContainer&) = delete;
    LayerContainer& operator=(const LayerContainer&) = delete;

    virtual float horizontalTexelOffset() const { return 0.0f; }
    virtual float verticalTexelOffset() const { return 0.0f; }
    virtual void drawFrame() = 0;
    // Maps vertices [first, end) of a batch out of pixel space.
    virtual void transformVertices(VertexArray& vertices, std::size_t first, std::size_t end);

    Layer* createLayer(unsigned int index);
    // Unknown and null layers are ignored, so a stale pointer cannot free
    // twice; the caller still clears its own copy.
    void destroyLayer(Layer* layer);
    void requestBatchRedraw(unsigned int index);
    // Regroups every layer into batches from scratch.
    void rebuildBatches();

    void createVertexBuffer(unsigned int quads);
    void ensureVertexCapacity(std::size_t vertexCount);
    void destroyVertexBuffer();

    // Rebuilds the marked batches (all when forced) and copies every batch
    // into the vertex buffer; nothing when nothing was marked.
    void uploadVertices(bool force);
    void redrawBatches(bool force);
    void redrawBatch(unsigned int index, bool force);

    std::list<Layer*> layers; // owned, creation order
    std::map<unsigned int, LayerBatch*> batches; // owned, drawn in ascending index
    bool batchesDirty = false;
    Ogre::HardwareVertexBufferSharedPtr vertexBuffer;
    unsigned int vertexCapacity = 0;
    Ogre::RenderOperation* renderOperation;
    Atlas* atlas; // not owned

private:
    void fillBatch(LayerBatch& batch, bool force);
    void bindNewBuffer(std::size_t vertexCount);
};

} // namespace Hud
