/*
 * Finds materials by name and hands out the texture unit whose alpha the effects change. Missing
 * pieces are logged or built on the spot, so a caller with a valid material gets a usable unit
 * back.
 */
#include "objects/FadeMaterials.h"

#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

namespace {

void logMissing(const std::string& what)
{
    Ogre::LogManager::getSingleton().logMessage(what, Ogre::LML_CRITICAL);
}

// Unlit and alpha-blended, like the effects' own materials.
void makeFadeable(Ogre::Pass* pass)
{
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
}

Ogre::Pass* firstPass(const Ogre::MaterialPtr& material)
{
    // Needs a non-null material; fadeUnitOf tests for null before it comes here.
    if (material->getNumTechniques() == 0)
        material->createTechnique();
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        technique->createPass();
    return technique->getPass(0);
}

} // namespace

Ogre::MaterialPtr materialOrStandIn(const std::string& name)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = materials.getByName(name);
    if (material)
        return material;
    logMissing("Material " + name + " is missing; using a plain stand-in");
    material = materials.create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = firstPass(material);
    makeFadeable(pass);
    pass->createTextureUnitState();
    return material;
}

Ogre::TextureUnitState* fadeUnitOf(const Ogre::MaterialPtr& material)
{
    if (!material)
        return nullptr;
    Ogre::Pass* pass = firstPass(material);
    if (pass->getNumTextureUnitStates() > 0)
        return pass->getTextureUnitState(0);
    logMissing("Material " + material->getName() + " lacks texture unit 0; adding one");
    makeFadeable(pass);
    return pass->createTextureUnitState();
}

void setFadeAlpha(Ogre::TextureUnitState* unit, float alpha)
{
    // The result is the manual alpha times the texture's own: 0.5 on a texel of alpha 0.8 gives
    // 0.4.
    if (unit)
        unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha, 1, 0);
}
