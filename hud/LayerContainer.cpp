/*
 * Groups layers into batches by index, rebuilds the batches that were marked and copies them all
 * into a single vertex buffer for one triangle list. Marks have two levels: needsRedraw on a batch
 * says its vertices are stale, and batchesDirty says the buffer is. uploadVertices acts on both,
 * refilling batches first, then sizing the buffer, then copying. Layers are owned by the layer
 * list; batches only point to them, so creating or destroying a layer has to update both.
 */
#include "hud/LayerContainer.h"

#include "hud/Layer.h"
#include "hud/OwnedList.h"

#include <OgreHardwareBufferManager.h>
#include <OgreRenderOperation.h>
#include <OgreVertexIndexData.h>

#include <algorithm>
#include <cstring>

namespace Hud {

namespace {

const unsigned int VERTICES_PER_QUAD = 6; // two triangles, no index buffer

// Doubles from 1, so 0 gives 1, 192 gives 256 and 256 stays 256.
std::size_t powerOfTwoAtLeast(std::size_t count)
{
    std::size_t capacity = 1;
    while (capacity < count)
        capacity *= 2;
    return capacity;
}

} // namespace

LayerContainer::LayerContainer(Atlas* atlas, Ogre::RenderOperation* renderOperation)
    : renderOperation(renderOperation), atlas(atlas)
{
}

LayerContainer::~LayerContainer()
{
    destroyAll(layers);
    destroyVertexBuffer();
    for (auto& entry : batches)
        OGRE_DELETE entry.second;
    batches.clear();
}

void LayerContainer::transformVertices(VertexArray&, std::size_t, std::size_t) {}

Layer* LayerContainer::createLayer(unsigned int index)
{
    Layer* layer = OGRE_NEW Layer(this, index);
    layers.push_back(layer);
    // Indexing the map adds a null entry for a new index; the reference lets the new batch be
    // stored straight into it.
    LayerBatch*& batch = batches[index];
    if (!batch)
        batch = OGRE_NEW LayerBatch();
    batch->layers.push_back(layer);
    batch->needsRedraw = true;
    batchesDirty = true;
    return layer;
}

void LayerContainer::destroyLayer(Layer* layer)
{
    // Compare pointers before touching the layer: it may be gone already.
    auto found = std::find(layers.begin(), layers.end(), layer);
    if (layer == nullptr || found == layers.end())
        return;
    // The batch lets go of the layer before it is freed, or the next fill would call render on a
    // dead object. An emptied batch is dropped with its vertices, and batchesDirty makes the next
    // upload copy the remaining ones without them.
    auto entry = batches.find(layer->index);
    if (entry != batches.end()) {
        LayerBatch* batch = entry->second;
        batch->layers.remove(layer);
        batch->needsRedraw = true;
        batchesDirty = true;
        if (batch->layers.empty()) {
            batches.erase(entry);
            OGRE_DELETE batch;
        }
    }
    layers.erase(found);
    OGRE_DELETE layer;
}

void LayerContainer::requestBatchRedraw(unsigned int index)
{
    auto entry = batches.find(index);
    if (entry == batches.end())
        return;
    entry->second->needsRedraw = true;
    batchesDirty = true;
}

void LayerContainer::rebuildBatches()
{
    for (auto& entry : batches)
        entry.second->layers.clear();
    // Walking the owning list restores creation order inside each batch, which decides what lies
    // on top among layers of equal index.
    for (Layer* layer : layers) {
        LayerBatch*& batch = batches[layer->index];
        if (!batch)
            batch = OGRE_NEW LayerBatch();
        batch->layers.push_back(layer);
    }
    for (auto entry = batches.begin(); entry != batches.end();) {
        if (entry->second->layers.empty()) {
            OGRE_DELETE entry->second;
            entry = batches.erase(entry);
        } else {
            entry->second->needsRedraw = true;
            ++entry;
        }
    }
    batchesDirty = true;
}

// Starts over with fresh vertex data whose count is 0 until an upload fills it. The declaration
// must be described before bindNewBuffer, which takes the vertex size from it; 32 quads make room
// for 192 vertices.
void LayerContainer::createVertexBuffer(unsigned int quads)
{
    destroyVertexBuffer();
    renderOperation->vertexData = OGRE_NEW Ogre::VertexData();
    renderOperation->vertexData->vertexStart = 0;
    renderOperation->vertexData->vertexCount = 0;
    describeVertex(renderOperation->vertexData->vertexDeclaration);
    bindNewBuffer(std::size_t(quads) * VERTICES_PER_QUAD);
    renderOperation->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    renderOperation->useIndexes = false;
}

// Grows but never shrinks: with room for 192 vertices, a need of 200 binds a buffer of 256. The
// old contents are not carried over, so the caller has to write all vertices again, as
// uploadVertices does.
void LayerContainer::ensureVertexCapacity(std::size_t vertexCount)
{
    if (vertexCapacity == 0)
        createVertexBuffer(INITIAL_QUADS);
    if (vertexCapacity < vertexCount) {
        // The old buffer goes with its last reference.
        bindNewBuffer(powerOfTwoAtLeast(vertexCount));
        renderOperation->vertexData->vertexStart = 0;
    }
}

void LayerContainer::destroyVertexBuffer()
{
    OGRE_DELETE renderOperation->vertexData;
    renderOperation->vertexData = nullptr;
    vertexBuffer.reset();
    // Zero capacity tells ensureVertexCapacity to create the vertex data anew.
    vertexCapacity = 0;
}

void LayerContainer::bindNewBuffer(std::size_t vertexCount)
{
    Ogre::VertexData* vertexData = renderOperation->vertexData;
    // Rewritten whole, with discard, at every upload: dynamic and write-only.
    vertexBuffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        vertexData->vertexDeclaration->getVertexSize(0), vertexCount, Ogre::HBU_CPU_TO_GPU, false);
    vertexData->vertexBufferBinding->setBinding(0, vertexBuffer);
    vertexCapacity = static_cast<unsigned int>(vertexCount);
}

void LayerContainer::uploadVertices(bool force)
{
    if (!batchesDirty && !force)
        return;
    // Refilling changes the batch sizes, so it comes before the total is taken, and the buffer is
    // replaced if needed before it is locked. With a total of 0 nothing is copied and the vertex
    // count becomes 0, which clears what was drawn before.
    redrawBatches(force);
    std::size_t total = 0;
    for (const auto& entry : batches)
        total += entry.second->vertices.size;
    ensureVertexCapacity(total);

    // Ascending index order makes the index the painter's order.
    char* target = static_cast<char*>(
        vertexBuffer->lock(0, vertexBuffer->getSizeInBytes(), Ogre::HardwareBuffer::HBL_DISCARD));
    for (const auto& entry : batches) {
        const VertexArray& vertices = entry.second->vertices;
        if (vertices.size == 0)
            continue;
        // Raw bytes are copied, so the layout of Vertex has to match what describeVertex declares.
        std::memcpy(target, vertices.data, vertices.size * sizeof(Vertex));
        target += vertices.size * sizeof(Vertex);
    }
    vertexBuffer->unlock();
    renderOperation->vertexData->vertexStart = 0;
    renderOperation->vertexData->vertexCount = total;
}

void LayerContainer::redrawBatches(bool force)
{
    // Cleared before the batches are filled, so that a mark set during a redraw survives until the
    // next upload.
    batchesDirty = false;
    for (auto& entry : batches)
        if (force || entry.second->needsRedraw)
            fillBatch(*entry.second, force);
}

// Refills one batch at once, marked or not. batchesDirty is left alone, so this by itself does not
// bring the result into the vertex buffer.
void LayerContainer::redrawBatch(unsigned int index, bool force)
{
    auto entry = batches.find(index);
    if (entry != batches.end())
        fillBatch(*entry->second, force);
}

// Hidden layers are skipped and their elements stay dirty, ready to be redrawn when the layer is
// shown and its batch is filled again.
void LayerContainer::fillBatch(LayerBatch& batch, bool force)
{
    batch.vertices.clear();
    batch.needsRedraw = false;
    for (Layer* layer : batch.layers)
        if (layer->visible)
            layer->render(batch.vertices, force);
}

} // namespace Hud
