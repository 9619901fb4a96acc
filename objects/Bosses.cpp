#include "objects/Bosses.h"

CTheBossBase::CTheBossBase(int bossKind)
{
    category = CATEGORY_ENEMY;
    kind = bossKind;
}

// The bosses' stages, modes and weapons are not written yet.
void CTheBossBase::reset() {}
void CTheBossBase::update() {}
void CTheBossBase::deactivate() {}
