#include "objects/Missile.h"

int gActiveMissileCount = 0;

CTheMissile::CTheMissile()
{
    category = CATEGORY_MISSILE;
    damage = 5;
}

// Flight and hits are not written yet.
void CTheMissile::reset() {}
void CTheMissile::update() {}
void CTheMissile::deactivate() {}
