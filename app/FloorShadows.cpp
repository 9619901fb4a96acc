#include "app/FloorShadows.h"
#include "app/CorridorScenery.h"
#include "app/World.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMovableObject.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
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

// One sub-entity of a caster, drawn flattened with the shadow material.
class CShadowRenderable : public Ogre::Renderable {
public:
    const Ogre::MaterialPtr& getMaterial() const override { return material; }
    void getRenderOperation(Ogre::RenderOperation& op) override { source->getRenderOperation(op); }
    void getWorldTransforms(Ogre::Matrix4* xform) const override
    {
        source->getWorldTransforms(xform);
        *xform = projection * *xform;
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

    Ogre::SubEntity* source = nullptr;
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
    // Flattening turns some triangles over.
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setFog(true, Ogre::FOG_NONE);
    gShadowMaterial->load();
}

// The floor keeps this share of its light where the main light is blocked:
// its ambient and glow, without the main light straight above it.
float shadowShare(const Ogre::Vector3& light, float floorY)
{
    float distance = std::max(light.y - floorY, 0.0f);
    float attenuation = 1.0f / (gMainLight->getAttenuationConstant() + gMainLight->getAttenuationLinear() * distance
                                + gMainLight->getAttenuationQuadric() * distance * distance);
    if (distance > gMainLight->getAttenuationRange())
        attenuation = 0;
    float kept = gSceneManager->getAmbientLight().r + FLOOR_EMISSIVE;
    float main = gMainLight->getDiffuseColour().r * attenuation;
    return kept / (kept + main);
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

float floorSurfaceY()
{
    for (const CCorridorSegment* segment : gSegments)
        return segment->entity->getWorldBoundingBox(true).getMaximum().y;
    return 0;
}

void createFloorShadows()
{
    createShadowMaterial();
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
    float share = shadowShare(light, floorY);
    gShadowMaterial->getTechnique(0)->getPass(0)->setSelfIllumination(share, share, share);
    Ogre::Matrix4 projection = floorProjection(light, floorY);
    int queued = 0;
    for (Ogre::Entity* caster : casters) {
        Ogre::Vector3 centre = projection * caster->getParentSceneNode()->_getDerivedPosition();
        for (Ogre::SubEntity* sub : caster->getSubEntities()) {
            if (!opaque(sub))
                continue;
            CShadowRenderable* shadow = nextRenderable(queued++);
            shadow->source = sub;
            shadow->projection = projection;
            shadow->material = gShadowMaterial;
            shadow->shadowCentre = centre;
            queue->addRenderable(shadow, Ogre::RENDER_QUEUE_MAIN);
        }
    }
    return queued;
}
