#include "app/FloorPatches.h"
#include "app/CorridorScenery.h"
#include "app/FloorView.h"
#include "app/World.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

const char* const FLOOR_MESH = "bg11.mesh";
const std::string OUTLINE_MESH = "bg11.mesh outline";
// A light that adds less than half a level to each of a triangle's
// vertices changes none of its pixels by a level.
constexpr float GLOW_SEEN = 0.5f / 255;
// A patch lies on its outline: drawn this many of the depth buffer's
// smallest steps nearer, it is drawn over it and never under it, while
// anything standing on the floor (the floor shadows' half a unit is a
// hundred steps at the camera's height) stays in front of it.
constexpr float PATCH_DEPTH_BIAS = 2;
// Floor units by which the line that a view leaves visible may lie off its
// computed place through rounding: it errs toward drawing.
constexpr float VIEW_ROUNDING = 0.5f;
// Drawn before the tiles, so that the outline's pixels under a patch fail
// the depth test instead of being shaded.
constexpr Ogre::ushort PATCH_PRIORITY = OGRE_RENDERABLE_DEFAULT_PRIORITY - 1;

// The floor's mesh as its cells have it, read once.
struct CFloorMesh {
    Ogre::MeshPtr outline;
    Ogre::VertexData* vertices = nullptr; // the outline's, a copy of the floor mesh's
    std::vector<Ogre::Vector3> positions, normals;
    std::vector<Ogre::uint32> triangles; // three vertices each
};

CFloorMesh gFloorMesh;

Ogre::VertexData* vertexDataOf(const Ogre::Mesh& mesh, const Ogre::SubMesh& sub)
{
    return sub.useSharedVertices ? mesh.sharedVertexData : sub.vertexData;
}

std::vector<Ogre::Vector3> readElement(const Ogre::VertexData& data, Ogre::VertexElementSemantic semantic)
{
    std::vector<Ogre::Vector3> values;
    const Ogre::VertexElement* element = data.vertexDeclaration->findElementBySemantic(semantic);
    if (!element)
        return std::vector<Ogre::Vector3>(data.vertexCount, Ogre::Vector3::UNIT_Y);
    Ogre::HardwareVertexBufferSharedPtr buffer = data.vertexBufferBinding->getBuffer(element->getSource());
    auto* base = static_cast<unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t i = 0; i < data.vertexCount; ++i) {
        float* value;
        element->baseVertexPointerToElement(base + (data.vertexStart + i) * buffer->getVertexSize(), &value);
        values.emplace_back(value[0], value[1], value[2]);
    }
    buffer->unlock();
    return values;
}

std::vector<Ogre::uint32> readIndices(const Ogre::IndexData& data)
{
    std::vector<Ogre::uint32> indices(data.indexCount);
    const Ogre::HardwareIndexBufferSharedPtr& buffer = data.indexBuffer;
    const void* base = buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
    for (size_t i = 0; i < data.indexCount; ++i)
        indices[i] = buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT
                         ? static_cast<const Ogre::uint32*>(base)[data.indexStart + i]
                         : static_cast<const Ogre::uint16*>(base)[data.indexStart + i];
    buffer->unlock();
    return indices;
}

// The vertex nearest to a corner of the mesh's plane.
Ogre::uint32 cornerVertex(const std::vector<Ogre::Vector3>& positions, float x, float z)
{
    auto distance = [x, z](const Ogre::Vector3& p) { return (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z); };
    return Ogre::uint32(std::min_element(positions.begin(), positions.end(),
                                         [&](const Ogre::Vector3& a, const Ogre::Vector3& b) {
                                             return distance(a) < distance(b);
                                         })
                        - positions.begin());
}

// Two triangles over the plane's corners, facing up as the floor does.
Ogre::IndexData* outlineIndices(const std::vector<Ogre::Vector3>& positions)
{
    float minX = positions[0].x, maxX = minX, minZ = positions[0].z, maxZ = minZ;
    for (const Ogre::Vector3& p : positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    Ogre::uint32 farLeft = cornerVertex(positions, minX, minZ), farRight = cornerVertex(positions, maxX, minZ);
    Ogre::uint32 nearLeft = cornerVertex(positions, minX, maxZ), nearRight = cornerVertex(positions, maxX, maxZ);
    const Ogre::uint32 corners[] = {farLeft, nearLeft, nearRight, farLeft, nearRight, farRight};
    auto* indices = OGRE_NEW Ogre::IndexData;
    indices->indexCount = 6;
    indices->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    indices->indexBuffer->writeData(0, sizeof(corners), corners, true);
    return indices;
}

// The floor's own first sub-mesh holds its plane; the outline is a copy of
// the floor mesh whose plane has the two triangles instead of its cells.
void makeOutline()
{
    Ogre::MeshPtr floor = Ogre::MeshManager::getSingleton().load(FLOOR_MESH, Ogre::RGN_AUTODETECT);
    Ogre::SubMesh* plane = floor->getSubMesh(0);
    gFloorMesh = CFloorMesh{};
    gFloorMesh.positions = readElement(*vertexDataOf(*floor, *plane), Ogre::VES_POSITION);
    gFloorMesh.normals = readElement(*vertexDataOf(*floor, *plane), Ogre::VES_NORMAL);
    gFloorMesh.triangles = readIndices(*plane->indexData);
    gFloorMesh.outline = floor->clone(OUTLINE_MESH);
    Ogre::SubMesh* outlinePlane = gFloorMesh.outline->getSubMesh(0);
    OGRE_DELETE outlinePlane->indexData;
    outlinePlane->indexData = outlineIndices(gFloorMesh.positions);
    gFloorMesh.vertices = vertexDataOf(*gFloorMesh.outline, *outlinePlane);
}

// What a point light adds at most to a colour channel of a floor vertex,
// as the fixed-function lighting computes it per vertex: attenuated diffuse
// and, seen from the eye, specular.
float lightAdded(const Ogre::Light& light, const Ogre::Pass& pass, const Ogre::Vector3& vertex,
                 const Ogre::Vector3& normal, const Ogre::Vector3& eye)
{
    Ogre::Vector3 toLight = light.getDerivedPosition() - vertex;
    float distance = toLight.length();
    float facing = normal.dotProduct(toLight) / distance;
    if (facing <= 0)
        return 0;
    float attenuation = 1 / (light.getAttenuationConstant() + light.getAttenuationLinear() * distance
                             + light.getAttenuationQuadric() * distance * distance);
    Ogre::Vector3 half = (toLight / distance + (eye - vertex).normalisedCopy()).normalisedCopy();
    float shine = std::pow(std::max(normal.dotProduct(half), 0.0f), pass.getShininess());
    Ogre::ColourValue diffuse = light.getDiffuseColour() * pass.getDiffuse();
    Ogre::ColourValue specular = light.getSpecularColour() * pass.getSpecular();
    float most = 0;
    for (int channel = 0; channel < 3; ++channel)
        most = std::max(most, facing * diffuse[channel] + shine * specular[channel]);
    return attenuation * most;
}

// One tile's patch, and the main light alone for its outline.
class CFloorPatch : public Ogre::MovableObject, public Ogre::Renderable, public Ogre::MovableObject::Listener {
public:
    CFloorPatch(Ogre::Entity* floorTile, bool beyondWall) : tile(floorTile), sideTile(beyondWall)
    {
        setCastShadows(false);
        indices.indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_32BIT, std::max<size_t>(gFloorMesh.triangles.size(), 3),
            Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    }

    // MovableObject: culled with its tile.
    const Ogre::String& getMovableType() const override
    {
        static const Ogre::String type = "FloorPatch";
        return type;
    }
    const Ogre::AxisAlignedBox& getBoundingBox() const override { return tile->getBoundingBox(); }
    Ogre::Real getBoundingRadius() const override { return tile->getBoundingRadius(); }
    void _notifyCurrentCamera(Ogre::Camera* camera) override
    {
        MovableObject::_notifyCurrentCamera(camera);
        eye = camera->getDerivedPosition();
    }
    void _updateRenderQueue(Ogre::RenderQueue* queue) override
    {
        choose();
        if (indices.indexCount > 0)
            queue->addRenderable(this, tile->getRenderQueueGroup(), PATCH_PRIORITY);
    }
    void visitRenderables(Ogre::Renderable::Visitor* visitor, bool) override { visitor->visit(this, 0, false); }

    // Renderable: the tile's own triangles, material and place.
    const Ogre::MaterialPtr& getMaterial() const override { return tile->getSubEntity(0)->getMaterial(); }
    void getRenderOperation(Ogre::RenderOperation& op) override
    {
        op.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
        op.vertexData = gFloorMesh.vertices;
        op.indexData = &indices;
        op.useIndexes = true;
        op.srcRenderable = this;
    }
    void getWorldTransforms(Ogre::Matrix4* xform) const override { *xform = tile->getParentNode()->_getFullTransform(); }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override
    {
        return tile->getParentNode()->getSquaredViewDepth(camera);
    }
    const Ogre::LightList& getLights() const override { return everyLight; }
    bool preRender(Ogre::SceneManager*, Ogre::RenderSystem* renderSystem) override
    {
        renderSystem->_setDepthBias(PATCH_DEPTH_BIAS);
        return true;
    }
    void postRender(Ogre::SceneManager*, Ogre::RenderSystem* renderSystem) override
    {
        const Ogre::Pass* pass = getMaterial()->getBestTechnique()->getPass(0);
        renderSystem->_setDepthBias(pass->getDepthBiasConstant(), pass->getDepthBiasSlopeScale());
    }

    // Listener of the tile: its outline is lit by the main light alone.
    const Ogre::LightList* objectQueryLights(const Ogre::MovableObject*) override
    {
        findLights();
        return &mainLight;
    }

    int triangles() const { return int(indices.indexCount / 3); }

private:
    void findLights()
    {
        static_cast<Ogre::SceneNode*>(tile->getParentNode())->findLights(everyLight, tile->getBoundingRadiusScaled());
        mainLight.clear();
        for (Ogre::Light* light : everyLight)
            if (light == gMainLight)
                mainLight.push_back(light);
    }

    void choose()
    {
        findLights();
        std::vector<bool> wanted(gFloorMesh.triangles.size() / 3, false);
        if (tile->getSubEntity(0)->isVisible()) {
            if (tile->isVisible())
                markGlow(wanted);
            else if (sideTile)
                markBeyondWall(wanted);
        }
        std::vector<Ogre::uint32> chosen;
        for (size_t t = 0; t < wanted.size(); ++t)
            if (wanted[t])
                chosen.insert(chosen.end(), &gFloorMesh.triangles[3 * t], &gFloorMesh.triangles[3 * t + 3]);
        if (chosen == drawn)
            return;
        drawn = chosen;
        indices.indexCount = drawn.size();
        if (!drawn.empty())
            indices.indexBuffer->writeData(0, drawn.size() * sizeof(Ogre::uint32), drawn.data(), true);
    }

    // Every triangle with a vertex that a light besides the main one lights
    // by half a level or more.
    void markGlow(std::vector<bool>& wanted) const
    {
        if (mainLight.size() == everyLight.size())
            return;
        const Ogre::Pass& pass = *getMaterial()->getBestTechnique()->getPass(0);
        const Ogre::Matrix4& place = tile->getParentNode()->_getFullTransform();
        Ogre::Quaternion turn = tile->getParentNode()->_getDerivedOrientation();
        std::vector<bool> glowing(gFloorMesh.positions.size(), false);
        for (size_t v = 0; v < glowing.size(); ++v) {
            Ogre::Vector3 vertex = place * gFloorMesh.positions[v];
            Ogre::Vector3 normal = (turn * gFloorMesh.normals[v]).normalisedCopy();
            for (const Ogre::Light* light : everyLight)
                if (light != gMainLight && lightAdded(*light, pass, vertex, normal, eye) >= GLOW_SEEN)
                    glowing[v] = true;
        }
        for (size_t t = 0; t < wanted.size(); ++t)
            for (int corner = 0; corner < 3; ++corner)
                if (glowing[gFloorMesh.triangles[3 * t + corner]])
                    wanted[t] = true;
    }

    // The triangles that reach beyond the line the view leaves visible, and
    // those under the tile's wall at either end of the tile.
    void markBeyondWall(std::vector<bool>& wanted) const
    {
        if (gBarriers.empty())
            return;
        CWallBounds walls = wallBounds();
        const CFloorView& view = chosenFloorView();
        const Ogre::AxisAlignedBox& box = tile->getWorldBoundingBox(true);
        bool left = box.getCenter().x < 0.5f * (walls.leftInnerX + walls.rightInnerX);
        float wallFrom = left ? walls.leftOuterX : walls.rightInnerX;
        float wallTo = left ? walls.leftInnerX : walls.rightOuterX;
        const Ogre::Matrix4& place = tile->getParentNode()->_getFullTransform();
        for (size_t t = 0; t < wanted.size(); ++t) {
            Ogre::AxisAlignedBox triangle;
            for (int corner = 0; corner < 3; ++corner)
                triangle.merge(place * gFloorMesh.positions[gFloorMesh.triangles[3 * t + corner]]);
            bool shows = left ? triangle.getMinimum().x < view.leftShowsBelowX + VIEW_ROUNDING
                              : triangle.getMaximum().x > view.rightShowsAboveX - VIEW_ROUNDING;
            bool underWall = triangle.getMaximum().x > wallFrom && triangle.getMinimum().x < wallTo;
            bool atAnEnd = triangle.getMinimum().z <= box.getMinimum().z || triangle.getMaximum().z >= box.getMaximum().z;
            wanted[t] = shows || (underWall && atAnEnd);
        }
    }

    Ogre::Entity* tile;
    bool sideTile;
    Ogre::Vector3 eye = Ogre::Vector3::ZERO;
    Ogre::IndexData indices;
    std::vector<Ogre::uint32> drawn;
    Ogre::LightList everyLight, mainLight;
};

std::map<const Ogre::Entity*, std::unique_ptr<CFloorPatch>> gPatches;

} // namespace

const std::string& floorOutlineMesh()
{
    if (!gFloorMesh.outline || !Ogre::MeshManager::getSingleton().resourceExists(OUTLINE_MESH))
        makeOutline();
    return OUTLINE_MESH;
}

void attachFloorPatches(Ogre::Entity* tile, bool sideTile)
{
    auto patch = std::make_unique<CFloorPatch>(tile, sideTile);
    tile->setListener(patch.get());
    tile->getParentSceneNode()->attachObject(patch.get());
    gPatches[tile] = std::move(patch);
}

void detachFloorPatches(Ogre::Entity* tile)
{
    auto found = gPatches.find(tile);
    if (found == gPatches.end())
        return;
    tile->setListener(nullptr);
    found->second->detachFromParent();
    gPatches.erase(found);
}

int floorPatchTriangles(const Ogre::Entity* tile)
{
    auto found = gPatches.find(tile);
    return found == gPatches.end() ? 0 : found->second->triangles();
}
