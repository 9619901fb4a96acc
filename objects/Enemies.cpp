#include "objects/Enemies.h"

CTheEnemyBase::CTheEnemyBase(int enemyKind)
{
    category = CATEGORY_ENEMY;
    kind = enemyKind;
}

// Formation flight, dives, weapons and damage are not written yet.
void CTheEnemyBase::reset() {}
void CTheEnemyBase::update() {}
void CTheEnemyBase::deactivate() {}
