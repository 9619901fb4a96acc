#include "app/FloorShadows.h"
#include "app/CorridorScenery.h"
#include "app/World.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMovableObject.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreSceneManager.h>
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

const char* const SHADOW_MATERIAL = "floor_shadow";
// Above the floor's surface by more than the depth buffer resolves at the
// camera's height, so that the flattened caster is never hidden by the floor.
constexpr float SHADOW_LIFT = 0.5f;
// What the floor's material adds to the light it gets: its own glow and
// its response to the scene's ambient light (see the corridor's materials).
constexpr float FLOOR_EMISSIVE = 0.35f;

// A caster's mesh seen from above: the convex outline of its vertices in
// the mesh's own x-z plane, at the height of its centre, as a fan of
// triangles. A few dozen vertices stand in for hundreds or thousands; with
// the light high above the play field the shadow keeps its size and place.
struct CShadowShape {
    std::unique_ptr<Ogre::VertexData> vertices;
    std::unique_ptr<Ogre::IndexData> indices;
};

double turn(const Ogre::Vector2& o, const Ogre::Vector2& a, const Ogre::Vector2& b)
{
    return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise, without repeated points.
std::vector<Ogre::Vector2> convexOutline(std::vector<Ogre::Vector2> points)
{
    std::sort(points.begin(), points.end(),
              [](const Ogre::Vector2& a, const Ogre::Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3)
        return {};
    std::vector<Ogre::Vector2> outline(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(outline[k - 2], outline[k - 1], points[i]) <= 0)
            --k;
        outline[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(outline[k - 2], outline[k - 1], points[i - 1]) <= 0)
            --k;
        outline[k++] = points[i - 1];
    }
    outline.resize(k - 1);
    return outline;
}

void appendFootprint(const Ogre::VertexData* data, std::vector<Ogre::Vector2>& points)
{
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (!element)
        return;
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    auto* base = static_cast<unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t i = 0; i < data->vertexCount; ++i) {
        float* position;
        element->baseVertexPointerToElement(base + (data->vertexStart + i) * buffer->getVertexSize(), &position);
        points.emplace_back(position[0], position[2]);
    }
    buffer->unlock();
}

std::unique_ptr<CShadowShape> makeShape(const Ogre::Mesh& mesh)
{
    std::vector<Ogre::Vector2> points;
    if (mesh.sharedVertexData)
        appendFootprint(mesh.sharedVertexData, points);
    for (const Ogre::SubMesh* sub : mesh.getSubMeshes())
        if (!sub->useSharedVertices && sub->vertexData)
            appendFootprint(sub->vertexData, points);
    std::vector<Ogre::Vector2> outline = convexOutline(points);
    if (outline.empty())
        return nullptr;

    auto shape = std::make_unique<CShadowShape>();
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    shape->vertices = std::make_unique<Ogre::VertexData>();
    shape->vertices->vertexCount = outline.size();
    shape->vertices->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    Ogre::HardwareVertexBufferSharedPtr positions =
        buffers.createVertexBuffer(3 * sizeof(float), outline.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    std::vector<float> xyz;
    float centreY = mesh.getBounds().getCenter().y;
    for (const Ogre::Vector2& p : outline)
        xyz.insert(xyz.end(), {p.x, centreY, p.y});
    positions->writeData(0, positions->getSizeInBytes(), xyz.data(), true);
    shape->vertices->vertexBufferBinding->setBinding(0, positions);

    std::vector<Ogre::uint16> fan;
    for (size_t i = 1; i + 1 < outline.size(); ++i)
        fan.insert(fan.end(), {0, Ogre::uint16(i), Ogre::uint16(i + 1)});
    shape->indices = std::make_unique<Ogre::IndexData>();
    shape->indices->indexCount = fan.size();
    shape->indices->indexBuffer = buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, fan.size(),
                                                            Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    shape->indices->indexBuffer->writeData(0, shape->indices->indexBuffer->getSizeInBytes(), fan.data(), true);
    return shape;
}

// By mesh name: the level's meshes are reloaded with every level build,
// their outlines stay the same.
std::map<std::string, std::unique_ptr<CShadowShape>> gShapes;

const CShadowShape* shapeOf(const Ogre::Entity* entity)
{
    const Ogre::MeshPtr& mesh = entity->getMesh();
    auto found = gShapes.find(mesh->getName());
    if (found == gShapes.end())
        found = gShapes.emplace(mesh->getName(), makeShape(*mesh)).first;
    return found->second.get();
}

// One caster's shape, drawn flattened with the shadow material.
class CShadowRenderable : public Ogre::Renderable {
public:
    const Ogre::MaterialPtr& getMaterial() const override { return material; }
    void getRenderOperation(Ogre::RenderOperation& op) override
    {
        op.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
        op.vertexData = shape->vertices.get();
        op.indexData = shape->indices.get();
        op.useIndexes = true;
        op.srcRenderable = this;
    }
    void getWorldTransforms(Ogre::Matrix4* xform) const override
    {
        *xform = projection * caster->getParentNode()->_getFullTransform();
    }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override
    {
        return camera->getDerivedPosition().squaredDistance(shadowCentre);
    }
    const Ogre::LightList& getLights() const override { return noLights; }
    // Each pixel of the floor is darkened by the first shadow over it only.
    bool preRender(Ogre::SceneManager*, Ogre::RenderSystem* renderSystem) override
    {
        renderSystem->setStencilCheckEnabled(true);
        renderSystem->setStencilBufferParams(Ogre::CMPF_EQUAL, 0, 0xFFFFFFFF, 0xFFFFFFFF, Ogre::SOP_KEEP,
                                             Ogre::SOP_KEEP, Ogre::SOP_INCREMENT);
        return true;
    }
    void postRender(Ogre::SceneManager*, Ogre::RenderSystem* renderSystem) override
    {
        renderSystem->setStencilCheckEnabled(false);
    }

    const Ogre::Entity* caster = nullptr;
    const CShadowShape* shape = nullptr;
    Ogre::Matrix4 projection;
    Ogre::Vector3 shadowCentre;
    Ogre::MaterialPtr material;
    Ogre::LightList noLights;
};

// Queues the shadows every frame in which the main light's node is drawn.
class CFloorShadows : public Ogre::MovableObject {
public:
    const Ogre::String& getMovableType() const override
    {
        static const Ogre::String type = "FloorShadows";
        return type;
    }
    const Ogre::AxisAlignedBox& getBoundingBox() const override { return everywhere; }
    Ogre::Real getBoundingRadius() const override { return 0; }
    void _updateRenderQueue(Ogre::RenderQueue* queue) override { queueFloorShadows(queue); }
    void visitRenderables(Ogre::Renderable::Visitor*, bool) override {}

    Ogre::AxisAlignedBox everywhere{Ogre::AxisAlignedBox::EXTENT_INFINITE};
};

CFloorShadows* gFloorShadows = nullptr;
Ogre::MaterialPtr gShadowMaterial;
// Reused from frame to frame; grows to the most casters ever seen at once.
std::vector<std::unique_ptr<CShadowRenderable>> gShadowRenderables;

void createShadowMaterial()
{
    gShadowMaterial = Ogre::MaterialManager::getSingleton().getByName(SHADOW_MATERIAL, Ogre::RGN_INTERNAL);
    if (gShadowMaterial)
        return;
    gShadowMaterial = Ogre::MaterialManager::getSingleton().create(SHADOW_MATERIAL, Ogre::RGN_INTERNAL);
    Ogre::Pass* pass = gShadowMaterial->getTechnique(0)->getPass(0);
    // Lit by no light: the colour is the self-illumination alone, which
    // multiplies what the floor shows.
    pass->setLightingEnabled(true);
    pass->setAmbient(Ogre::ColourValue::Black);
    pass->setDiffuse(Ogre::ColourValue::Black);
    pass->setSpecular(Ogre::ColourValue::Black);
    pass->setSceneBlending(Ogre::SBF_DEST_COLOUR, Ogre::SBF_ZERO);
    pass->setDepthWriteEnabled(false);
    // Flattening turns some shapes over.
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setFog(true, Ogre::FOG_NONE);
    gShadowMaterial->load();
}

// What the floor gets straight below the main light, where its shadows are
// darkest: what it keeps in a shadow (its ambient and glow) and what the
// main light adds.
struct CFloorLight {
    float kept, main;
};

CFloorLight floorLightBelow(const Ogre::Vector3& light, float floorY)
{
    float distance = std::max(light.y - floorY, 0.0f);
    float attenuation = 1.0f / (gMainLight->getAttenuationConstant() + gMainLight->getAttenuationLinear() * distance
                                + gMainLight->getAttenuationQuadric() * distance * distance);
    if (distance > gMainLight->getAttenuationRange())
        attenuation = 0;
    return {gSceneManager->getAmbientLight().r + FLOOR_EMISSIVE, gMainLight->getDiffuseColour().r * attenuation};
}

// The floor keeps this share of its light where the main light is blocked.
float shadowShare(const CFloorLight& floor)
{
    return floor.kept / (floor.kept + floor.main);
}

// The framebuffer holds whole levels, and the shadow multiplies it by its
// own colour rounded to whole levels: a floor pixel at 255 (where the flash
// lights add to the main light, any may be) loses 255 less that colour,
// darker pixels less, and at a colour of 255 no pixel changes.
int darkestChange(const CFloorLight& floor)
{
    return 255 - int(std::lround(255 * shadowShare(floor)));
}

CFloorLight mainLightOnFloor()
{
    return floorLightBelow(gMainLightNode->_getDerivedPosition(), floorSurfaceY() + SHADOW_LIFT);
}

bool opaque(const Ogre::SubEntity* sub)
{
    const Ogre::MaterialPtr& material = sub->getMaterial();
    return sub->isVisible() && material && !material->isTransparent();
}

bool casts(const Ogre::Entity* entity)
{
    if (!entity->getCastShadows() || !entity->isVisible())
        return false;
    for (const Ogre::SubEntity* sub : entity->getSubEntities())
        if (opaque(sub))
            return true;
    return false;
}

void collectCasters(Ogre::SceneNode* node, std::vector<Ogre::Entity*>& casters)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects()) {
        auto* entity = dynamic_cast<Ogre::Entity*>(object);
        if (entity && casts(entity))
            casters.push_back(entity);
    }
    for (Ogre::Node* child : node->getChildren())
        collectCasters(static_cast<Ogre::SceneNode*>(child), casters);
}

void removeShadowQueue()
{
    if (gFloorShadows && gFloorShadows->isAttached())
        gFloorShadows->detachFromParent();
    delete gFloorShadows;
    gFloorShadows = nullptr;
}

CShadowRenderable* nextRenderable(int index)
{
    if (size_t(index) == gShadowRenderables.size())
        gShadowRenderables.push_back(std::make_unique<CShadowRenderable>());
    return gShadowRenderables[index].get();
}

} // namespace

Ogre::Matrix4 floorProjection(const Ogre::Vector3& light, float floorY)
{
    // The plane y = floorY as (0, 1, 0, -floorY) and the light as a point:
    // (plane . light) I - light plane^T.
    float d = light.y - floorY;
    return Ogre::Matrix4(d, -light.x, 0, light.x * floorY,
                         0, -floorY, 0, light.y * floorY,
                         0, -light.z, d, light.z * floorY,
                         0, -1, 0, light.y);
}

// Every floor segment lies at one height: the first one tells it.
float floorSurfaceY()
{
    if (gSegments.empty())
        return 0;
    return gSegments.front()->entity->getWorldBoundingBox(true).getMaximum().y;
}

void createFloorShadows()
{
    createShadowMaterial();
    // Whatever the previous world's scene left of it goes with it.
    removeShadowQueue();
    updateFloorShadows();
}

int floorShadowDarkening()
{
    return darkestChange(mainLightOnFloor());
}

void updateFloorShadows()
{
    CFloorLight floor = mainLightOnFloor();
    if (darkestChange(floor) < SEEN_SHADOW_DARKENING) {
        removeShadowQueue();
        return;
    }
    float share = shadowShare(floor);
    gShadowMaterial->getTechnique(0)->getPass(0)->setSelfIllumination(share, share, share);
    if (gFloorShadows)
        return;
    gFloorShadows = new CFloorShadows;
    gFloorShadows->setCastShadows(false);
    gMainLightNode->attachObject(gFloorShadows);
}

std::vector<Ogre::Entity*> floorShadowCasters()
{
    std::vector<Ogre::Entity*> casters;
    if (!gMainLight->getVisible() || gSegments.empty())
        return casters;
    for (Ogre::Node* child : gRootNode->getChildren())
        collectCasters(static_cast<Ogre::SceneNode*>(child), casters);
    return casters;
}

int queueFloorShadows(Ogre::RenderQueue* queue)
{
    std::vector<Ogre::Entity*> casters = floorShadowCasters();
    if (casters.empty())
        return 0;
    Ogre::Vector3 light = gMainLightNode->_getDerivedPosition();
    float floorY = floorSurfaceY() + SHADOW_LIFT;
    Ogre::Matrix4 projection = floorProjection(light, floorY);
    int queued = 0;
    for (Ogre::Entity* caster : casters) {
        const CShadowShape* shape = shapeOf(caster);
        if (!shape)
            continue;
        CShadowRenderable* shadow = nextRenderable(queued++);
        shadow->caster = caster;
        shadow->shape = shape;
        shadow->projection = projection;
        shadow->material = gShadowMaterial;
        shadow->shadowCentre = projection * caster->getParentSceneNode()->_getDerivedPosition();
        queue->addRenderable(shadow, Ogre::RENDER_QUEUE_MAIN);
    }
    return queued;
}
