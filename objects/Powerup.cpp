#include "objects/Powerup.h"

const char* const gPowerupMaterials[POWERUP_KINDS] = {
    "p_laser", "p_wide_laser", "p_1000", "p_rapid_fire",
    "p_first_aid", "p_power_laser", "p_shield", "p_extra_life",
};

CThePowerup::CThePowerup()
{
    category = CATEGORY_POWERUP;
}

void CThePowerup::reset() {}
void CThePowerup::update() {}
void CThePowerup::deactivate() {}
void CThePowerup::drop(int, float, float, float, bool) {}
void CThePowerup::takeEffect() {}
CThePowerup* dropPowerup(int, float, float, float, bool) { return nullptr; }

CTheShield::CTheShield()
{
    category = CATEGORY_SHIELD;
}

void CTheShield::reset() {}
void CTheShield::update() {}
void CTheShield::deactivate() {}
void CTheShield::activate() {}
void CTheShield::applyFade() {}
