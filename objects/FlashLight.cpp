#include "objects/FlashLight.h"

const Ogre::ColourValue gLightColours[3] = {Ogre::ColourValue(1, 1, 1, 1), Ogre::ColourValue(1, 1, 0, 1),
                                            Ogre::ColourValue(0, 0, 1, 1)};
int gActiveLightCount = 0;
const char* const gBonusMaterials[BONUS_KINDS] = {"b1", "b2", "b3"};

CTheLight::CTheLight() = default;
void CTheLight::reset() {}
void CTheLight::update() {}
void CTheLight::deactivate() {}
void CTheLight::start(float, float, float, float, float, int) {}
void CTheLight::applyRange() {}
CTheLight* startLight(float, float, float, float, float, int) { return nullptr; }

CTheBonus::CTheBonus() = default;
void CTheBonus::reset() {}
void CTheBonus::update() {}
void CTheBonus::deactivate() {}
void CTheBonus::show(int, float, float, float) {}
CTheBonus* showBonus(int, float, float, float) { return nullptr; }
