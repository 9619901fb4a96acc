#include "objects/FadeMaterials.h"

Ogre::MaterialPtr materialOrStandIn(const std::string&) { return Ogre::MaterialPtr(); }
Ogre::TextureUnitState* fadeUnitOf(const Ogre::MaterialPtr&) { return nullptr; }
void setFadeAlpha(Ogre::TextureUnitState*, float) {}
