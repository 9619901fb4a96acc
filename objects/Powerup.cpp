#include "objects/Powerup.h"

CThePowerup::CThePowerup()
{
    category = CATEGORY_POWERUP;
}

// Drops, pick-ups and the barrier's behaviour are not written yet.
void CThePowerup::reset() {}
void CThePowerup::update() {}
void CThePowerup::deactivate() {}

CTheShield::CTheShield()
{
    category = CATEGORY_SHIELD;
}

void CTheShield::reset() {}
void CTheShield::update() {}
void CTheShield::deactivate() {}
void CTheShield::activate() {}
