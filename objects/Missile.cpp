#include "objects/Missile.h"

int gActiveMissileCount = 0;
bool gMissileSoundToggle = false;

CTheMissile::CTheMissile()
{
    category = CATEGORY_MISSILE;
    damage = 5;
}

void CTheMissile::reset() {}
void CTheMissile::update() {}
void CTheMissile::deactivate() {}
void CTheMissile::launch(float, float, float, CCollideableObject*) {}
void CTheMissile::explode() {}
void CTheMissile::aim() {}
void CTheMissile::turn() {}
CTheMissile* launchMissile(float, float, float, CCollideableObject*) { return nullptr; }
