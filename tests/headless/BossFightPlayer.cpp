/*
 * Turns the state of a boss fight into one tick of input for the ship. It only sets the hero's
 * fields, so the caller has to step the game between calls.
 */
#include "tests/headless/BossFightPlayer.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"

namespace EnemyTest {

namespace {

// An extra low enough for the ship's shots to reach.
CTheEnemyBase* extraInReach()
{
    // Slots can be empty, and the first match wins, not the nearest.
    for (CTheEnemyBase* extra : gExtraSlots)
        if (extra && extra->state != STATE_DYING && extra->position[1] < gPlayHeight + 20)
            return extra;
    return nullptr;
}

} // namespace

void steerAndFireAt(const CTheBossBase* boss)
{
    // With nothing in reach the target is the ship's own x, so dx is 0 and it stays put.
    float target = gHero->position[0];
    if (boss->state == STATE_DIVING || boss->state == STATE_FLYING_IN)
        target = boss->position[0];
    else if (const CTheEnemyBase* extra = extraInReach())
        target = extra->position[0];
    float dx = target - gHero->position[0];
    // Five units of slack on either side keep the ship from jittering under its target.
    gHero->state = dx < -5 ? STEER_LEFT : dx > 5 ? STEER_RIGHT : STEER_NONE;
    gHero->fireHeld = true;
    gHero->laserKind = gHero->savedLaserKind = LASER_PLAIN; // whatever the extras drop
    gHero->invulnerable = true;
}

} // namespace EnemyTest
