/*
 * Prepares the screen fade, the level completion plane and the award shield, and keeps pointers to
 * them in globals for the activities that animate them. createAchievementDisplay has to run before
 * those are used, and it needs gSceneManager. From then on a fade is a matter of showing the
 * overlay and calling setUnitAlpha on its unit. A missing fade overlay or an incomplete material
 * is replaced by a plain one built in code, with a critical log entry.
 */
#include "app/AwardDisplay.h"
#include "app/World.h"

#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>

#include <cstring>

Ogre::Overlay* gFadeOverlay = nullptr;
Ogre::TextureUnitState* gFadeUnit = nullptr;
Ogre::TextureUnitState* gCompletionPlaneUnit = nullptr;
Ogre::Entity* gCompletionPlaneEntity = nullptr;
Ogre::SceneNode* gCompletionPlaneNode = nullptr;

Ogre::SceneNode* gAwardShieldNode = nullptr;
Ogre::Entity* gAwardShieldEntity = nullptr;
Ogre::Quaternion gAwardShieldOrientation = Ogre::Quaternion::IDENTITY;
float gAwardShieldFullScale = 0;

namespace {

const char* const FALLBACK_TEXTURE = "fade_fallback_white";

void logCritical(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_CRITICAL);
}

// A white pixel for a stand-in unit, so that the unit's alpha still fades.
// Without a render system no texture can be made, even where a texture
// manager stands in for one.
std::string fallbackTexture()
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures || !Ogre::Root::getSingleton().getRenderSystem())
        return "";
    if (!textures->resourceExists(FALLBACK_TEXTURE, Ogre::RGN_DEFAULT)) {
        Ogre::TexturePtr texture = textures->createManual(
            FALLBACK_TEXTURE, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 1, 1, 0, Ogre::PF_BYTE_RGBA);
        Ogre::HardwarePixelBufferSharedPtr pixels = texture->getBuffer();
        pixels->lock(Ogre::HardwareBuffer::HBL_DISCARD);
        Ogre::uint32 white = 0xffffffff;
        std::memcpy(pixels->getCurrentLock().data, &white, sizeof(white));
        pixels->unlock();
    }
    return FALLBACK_TEXTURE;
}

// Texture unit 0 of pass 0 of technique 0 of the material. The fades keep
// this pointer for the whole run, so a missing material or a material
// without that unit would crash the first fade: whatever is missing is made
// here, as an unlit alpha-blended unit in the given colour.
Ogre::TextureUnitState* alphaUnitOf(const std::string& name, const Ogre::ColourValue& colour)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
    bool patched = false;
    if (!material) {
        material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
        patched = true;
    }
    if (material->getNumTechniques() == 0) {
        material->createTechnique();
        patched = true;
    }
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0) {
        technique->createPass();
        patched = true;
    }
    Ogre::Pass* pass = technique->getPass(0);
    // A material completed above goes through the set-up below even if it already has a unit,
    // since its lighting and blending are not yet fit for a fade.
    if (pass->getNumTextureUnitStates() > 0 && !patched)
        return pass->getTextureUnitState(0);

    logCritical("Material " + name + " lacks technique 0, pass 0 or texture unit 0; using a plain stand-in");
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
    Ogre::TextureUnitState* unit = pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0)
                                                                       : pass->createTextureUnitState();
    std::string texture = fallbackTexture();
    if (!texture.empty() && unit->getTextureName().empty())
        unit->setTextureName(texture);
    // Takes the colour from the given value alone and ignores the texture's colour. Alpha is a
    // separate operation, which setUnitAlpha sets.
    unit->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, colour);
    return unit;
}

// The overlay "overlay_fade" comes from a script; without it every fade
// would crash. It is made here the way the script describes it.
Ogre::Overlay* fadeOverlay()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return nullptr;
    if (Ogre::Overlay* overlay = overlays->getByName("overlay_fade"))
        return overlay;
    logCritical("Overlay overlay_fade is missing; building it in code");
    Ogre::Overlay* overlay = overlays->create("overlay_fade");
    auto* panel = static_cast<Ogre::OverlayContainer*>(
        overlays->createOverlayElement("Panel", "overlay_fade/panel"));
    // In relative metrics 1 by 1 is the whole screen, whatever the window size.
    panel->setMetricsMode(Ogre::GMM_RELATIVE);
    panel->setDimensions(1, 1);
    panel->setPosition(0, 0);
    // Has to be the material that gFadeUnit was taken from; with another one, changing the unit's
    // alpha would not fade the panel.
    panel->setMaterialName("black");
    overlay->add2D(panel);
    overlay->setZOrder(500);
    overlay->hide();
    return overlay;
}

// The node gets no parent here, so the plane stays out of the picture until it is added to the
// scene. A mesh 128 wide gets a scale of 4, which makes it 512 wide.
void createCompletionPlane()
{
    gCompletionPlaneEntity = gSceneManager->createEntity("Rect11_XZ");
    gCompletionPlaneEntity->setMaterialName("area_completed");
    gCompletionPlaneEntity->setCastShadows(false);
    gCompletionPlaneNode = gSceneManager->createSceneNode();
    gCompletionPlaneNode->attachObject(gCompletionPlaneEntity);
    gCompletionPlaneNode->setScale(Ogre::Vector3(512 / gCompletionPlaneEntity->getBoundingBox().getSize().x));
}

void createAwardShield()
{
    gAwardShieldNode = gSceneManager->createSceneNode();
    gAwardShieldEntity = gSceneManager->createEntity("achievement_shield.mesh");
    gAwardShieldEntity->setCastShadows(false);
    gAwardShieldNode->attachObject(gAwardShieldEntity);
    gAwardShieldOrientation = gAwardShieldNode->getOrientation();
    // The scale that makes the shield 80 units wide, so 2 for a mesh 40 wide. It is only stored
    // here; the node keeps its own scale for now.
    gAwardShieldFullScale = 80 / gAwardShieldEntity->getBoundingBox().getSize().x;
}

} // namespace

// The material units come first: a missing material is created there, before the panel or the
// plane asks for it by name.
void createAchievementDisplay()
{
    gFadeUnit = alphaUnitOf("black", Ogre::ColourValue::Black);
    gFadeOverlay = fadeOverlay();
    gCompletionPlaneUnit = alphaUnitOf("area_completed", Ogre::ColourValue::White);
    createCompletionPlane();
    createAwardShield();
}

// The result is the given alpha times the texture's own: 0.5 on an opaque texel gives 0.5, and a
// transparent texel stays transparent. The unit must not be null.
void setUnitAlpha(Ogre::TextureUnitState* unit, float alpha)
{
    unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha);
}

// Tells whether the overlay is shown, not how dark it is: it is true even at alpha 0. Without an
// overlay the answer is false.
bool fadeOverScreen()
{
    return gFadeOverlay && gFadeOverlay->isVisible();
}
