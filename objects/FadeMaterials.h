#pragma once
// Materials that the effects fade or switch by handle: the beams, the
// shield barrier, the bonus billboards and the particle billboards.

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

#include <string>

// The material of that name. A missing one is made here as a plain unlit,
// alpha-blended material with one texture unit (and logged), so that the
// effects that keep its handle or its unit never meet a missing resource.
Ogre::MaterialPtr materialOrStandIn(const std::string& name);

// Texture unit 0 of pass 0 of technique 0, made when the material lacks it.
Ogre::TextureUnitState* fadeUnitOf(const Ogre::MaterialPtr& material);

// Alpha of the unit: modulate a manual alpha with the texture's. A null
// unit is ignored.
void setFadeAlpha(Ogre::TextureUnitState* unit, float alpha);
