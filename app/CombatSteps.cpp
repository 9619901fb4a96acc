#include "app/CombatSteps.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/DrawnPoses.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int LAST_ROW = FORMATION_ROWS - 1;
constexpr float CELL_SIZE = 80;
constexpr float NEAR_WINDOW_STEP = 55; // the near-mode window widens by this per pass
constexpr float NEAR_WINDOW_LIMIT = 275;
constexpr float BLINK_TICKS = 5;
constexpr float REENTRY_BEHIND = 400;  // the ship starts this far behind the camera's depth
constexpr float REENTRY_AHEAD = 230;   // during an advance it stops this far ahead
constexpr float REENTRY_SLIDE = 60;
constexpr float REENTRY_ARRIVAL = 60;
constexpr float REENTRY_CENTRED = 30;

// --- dive scan ---

CTheEnemyBase* cellEnemy(int row, int column)
{
    return gFormationGrid[row * FORMATION_COLUMNS + column];
}

bool eligible(const CTheEnemyBase* enemy)
{
    return enemy && enemy->state != STATE_FLYING_IN;
}

int diveTypeFor(const CTheEnemyBase& enemy)
{
    int own = ownDiveOf(enemy.kind);
    if (own >= 0)
        return own;
    return gDiveCycle == 2 ? DIVE_WEAVE : DIVE_MULTI_PASS;
}

void endDiveScan(CActivity& activity)
{
    gDiveCountdown = gDiveInterval;
    gDiveScheduled = false;
    activity.finished = true;
}

void dive(CActivity& activity, CTheEnemyBase& enemy, int type)
{
    enemy.startDive(type);
    endDiveScan(activity);
}

void firstColumn(CActivity& activity)
{
    activity.column = gDiveLeftward ? FORMATION_COLUMNS - 1 : 0;
}

// False once the scan has passed the last column of its row.
bool nextColumn(CActivity& activity)
{
    activity.column += gDiveLeftward ? -1 : 1;
    return activity.column >= 0 && activity.column < FORMATION_COLUMNS;
}

// From the row nearest the ship back to the far row.
void backScanFrame(CActivity& activity)
{
    CTheEnemyBase* enemy = cellEnemy(activity.row, activity.column);
    if (eligible(enemy)) {
        dive(activity, *enemy, diveTypeFor(*enemy));
        return;
    }
    if (nextColumn(activity))
        return;
    if (activity.row == 0) {
        endDiveScan(activity);
        return;
    }
    activity.row -= 1;
    firstColumn(activity);
}

// No eligible enemy stands nearer the ship in the same column.
bool frontMost(int row, int column)
{
    for (int nearer = row + 1; nearer < FORMATION_ROWS; ++nearer)
        if (eligible(cellEnemy(nearer, column)))
            return false;
    return true;
}

// No enemy of the row stands between this one and the ship.
bool sweepPathClear(const CTheEnemyBase& enemy, int row, int column)
{
    float shipX = gHero->position[0];
    if (shipX > enemy.position[0]) {
        for (int c = column + 1; c < FORMATION_COLUMNS; ++c)
            if (c * CELL_SIZE + CELL_SIZE / 2 <= shipX && cellEnemy(row, c))
                return false;
    } else {
        for (int c = column - 1; c >= 0; --c)
            if (c * CELL_SIZE + CELL_SIZE / 2 >= shipX && cellEnemy(row, c))
                return false;
    }
    return true;
}

// True when the cell's enemy was sent.
bool tryForwardCell(CActivity& activity)
{
    if (gColumnReserved[activity.column])
        return false; // a reinforcement is on its way into the column
    CTheEnemyBase* enemy = cellEnemy(activity.row, activity.column);
    if (!eligible(enemy))
        return false;
    if (!gDiveNearMode) {
        if (!frontMost(activity.row, activity.column))
            return false;
        dive(activity, *enemy, diveTypeFor(*enemy));
        return true;
    }
    if (std::fabs(enemy->position[2] - gHero->position[2]) >= activity.window
        || !sweepPathClear(*enemy, activity.row, activity.column))
        return false;
    dive(activity, *enemy, DIVE_SWEEP);
    return true;
}

// From the far row toward the ship; in near mode in widening passes.
void forwardScanFrame(CActivity& activity)
{
    if (tryForwardCell(activity) || nextColumn(activity))
        return;
    if (activity.row < LAST_ROW) {
        activity.row += 1;
        firstColumn(activity);
        return;
    }
    if (gDiveNearMode) {
        activity.window += NEAR_WINDOW_STEP;
        if (activity.window < NEAR_WINDOW_LIMIT) {
            activity.row = 0;
            firstColumn(activity);
            return;
        }
    }
    endDiveScan(activity);
}

// --- extra enemies ---

int freeExtraSlot()
{
    for (int slot = 0; slot < EXTRA_SLOTS; ++slot)
        if (!gExtraSlots[slot])
            return slot;
    return -1;
}

void advanceExtraKind()
{
    gExtraKindCursor += 1;
    if (gExtraKindCursor > gExtraKindLast)
        gExtraKindCursor = 0;
}

// An enemy is counted, activated and recorded only once the pool has given
// one: a count for an enemy that never came would never fall again, and
// the boss waiting for the extras to go would never return.
void bringInExtra()
{
    int slot = freeExtraSlot();
    if (slot < 0)
        return;
    bool inTable = gExtraKindCursor >= 0 && gExtraKindCursor < EXTRA_KIND_SLOTS;
    int kind = inTable ? gExtraKinds[gExtraKindCursor] : 0;
    if (!enemyKindReady(kind)) {
        advanceExtraKind();
        return;
    }
    CObjectNode* node = gObjectLists[LIST_ENEMY1 + kind - 1]->takeNext();
    if (!node)
        return; // every enemy of the kind is in play: it comes in a later frame
    auto* enemy = static_cast<CTheEnemyBase*>(node->collideable());
    gExtrasStarted += 1;
    gExtraAlive += 1;
    enemy->activateExtra(slot);
    gExtraSlots[slot] = enemy;
    gActiveCollideables->moveIn(node);
    advanceExtraKind();
}

// --- ship ---

void copyNodeToShip()
{
    storePoint(gHero->position, gHero->node->getPosition());
}

void reenterPlay()
{
    if (gHeroNode->currentListId == LIST_HERO)
        gActiveCollideables->moveIn(gHeroNode);
}

void slideToCentre(CActivity& activity)
{
    float x = activity.origin.x + easeInOut(activity.clock / (REENTRY_SLIDE / 2), activity.delta.x);
    if (activity.clock >= REENTRY_SLIDE) {
        x = gCorridorWidth / 2;
        activity.phase[0] = true;
        reenterPlay();
    } else {
        activity.clock += gSpeedFactor;
    }
    gHero->node->setPosition(x, gPlayHeight, activity.origin.z);
    copyNodeToShip();
}

// For half a second the ship is held at the centre; then the player steers
// it across while the script brings it to its depth.
void flyToLine(CActivity& activity)
{
    float d = std::min(activity.clock2 / REENTRY_ARRIVAL, 1.0f);
    float z = activity.origin.z + arrive(d, activity.delta.z);
    bool held = activity.clock2 < REENTRY_CENTRED;
    float x = held ? gCorridorWidth / 2 : gHero->position[0];
    gHero->node->setPosition(x, gPlayHeight, z);
    if (held)
        copyNodeToShip();
    else
        gHero->position[2] = z;
    if (activity.clock2 < REENTRY_ARRIVAL) {
        activity.clock2 += gSpeedFactor;
        return;
    }
    gHero->node->setPosition(x, gPlayHeight, activity.origin.z + activity.delta.z);
    gHeroScripted = false;
    copyNodeToShip();
    activity.finished = true;
}

// --- camera shake ---

void swingNegative()
{
    float bound = gShakeGrowing ? gShakeAmplitude : gShakeTarget;
    if (gShakeOffset > -bound)
        gShakeOffset -= gSpeedFactor * gShakeSpeed;
    else
        gShakeNegative = false;
}

void swingPositiveGrowing()
{
    if (gShakeOffset < gShakeAmplitude) {
        gShakeOffset += gSpeedFactor * gShakeSpeed;
        return;
    }
    gShakeNegative = true;
    gShakeAmplitude += gSpeedFactor;
    gShakeSpeed = std::min(gShakeSpeed + 0.2f * gSpeedFactor, gShakeTarget / 2);
}

void swingPositiveDying()
{
    if (gShakeOffset < gShakeTarget) {
        gShakeOffset += gSpeedFactor * gShakeSpeed;
        return;
    }
    gShakeNegative = true;
    gShakeTarget -= gSpeedFactor;
    gShakeSpeed = std::max(gShakeSpeed - 0.1f * gSpeedFactor, 0.01f);
}

} // namespace

void stepDive(CActivity& activity)
{
    if (gDiveBackScan)
        backScanFrame(activity);
    else
        forwardScanFrame(activity);
    gDiveCycle = (gDiveCycle + 1) % 3; // it counts scan frames, not dives
}

void stepHeroBlink(CActivity& activity)
{
    if (gHero->invulnerableTimer > 0) {
        gHero->invulnerableTimer -= gSpeedFactor;
        if (gHeroBlinkClock < BLINK_TICKS) {
            gHeroBlinkClock += gSpeedFactor;
        } else {
            gHeroShown = !gHeroShown;
            gHeroBlinkClock = 0;
            gHero->node->setVisible(gHeroShown, true);
        }
        return;
    }
    gHero->invulnerable = false;
    gHero->node->setVisible(true, true);
    gHeroBlinking = false;
    activity.finished = true;
}

void setUpHeroReentry(CActivity& activity)
{
    activity.clock = activity.clock2 = 0;
    activity.phase[0] = false;
    gHeroScripted = true;
    float x = gHero->node->getPosition().x;
    float z = gCameraPos.z + REENTRY_BEHIND;
    gHero->node->setPosition(x, gPlayHeight, z);
    // The new ship comes from behind the camera, not from the wreck.
    snapDrawnPose(gHero->node);
    activity.origin = Ogre::Vector3(x, gPlayHeight, z);
    float target = gHeroLineZ;
    if (gLevelAdvancing) {
        gReentryTargetZ = gCameraPos.z + REENTRY_AHEAD;
        target = gReentryTargetZ;
    }
    activity.delta.z = target - z;
    activity.delta.x = gCorridorWidth / 2 - x;
}

void stepHeroReentry(CActivity& activity)
{
    if (!activity.phase[0])
        slideToCentre(activity);
    else
        flyToLine(activity);
}

void stepReinforce(CActivity& activity)
{
    activity.row = std::rand() % FORMATION_ROWS;
    activity.column = std::rand() % FORMATION_COLUMNS;
    gReinforcementSpawner->spawnInto(activity.row, activity.column);
    if (gReinforcementQueue.empty()) {
        gReinforceRunning = false;
        activity.finished = true;
    }
}

void stepExtraEnemies(CActivity& activity)
{
    if (gExtraAlive < gExtraLimit) {
        bringInExtra();
    } else if (gExtraBossNext) {
        startActivity(ACT_BOSS_ENTRY, -1, 0);
        activity.finished = true;
    }
    if (gLevelAdvancing && gScrollTargetZ + 400 > gCameraPos.z)
        activity.finished = true;
}

void stepBossEntry(CActivity& activity)
{
    if (gExtraAlive > 0)
        return;
    int boss = gLevel / 10 - 1;
    if (boss >= 0 && boss < BOSS_COUNT)
        gBosses[boss]->reenter();
    activity.finished = true;
}

void stepCameraShake(CActivity& activity)
{
    if (gShakeNegative)
        swingNegative();
    else if (gShakeGrowing)
        swingPositiveGrowing();
    else
        swingPositiveDying();
    if (gShakeGrowing && gShakeAmplitude >= gShakeTarget - 1) {
        gShakeAmplitude = gShakeTarget;
        gShakeGrowing = false;
    }
    if (!gShakeGrowing && gShakeTarget <= 0) {
        gShakeTarget = 0;
        gShakeRunning = false;
        activity.finished = true;
    }
    // The offset is already a distance: scaled by the frame's ticks once
    // more, one slow frame would throw the camera sideways.
    gCameraNode->setPosition(gCameraPos.x + gShakeOffset, gCameraPos.y, gCameraPos.z);
}

void stepRapidFire(CActivity& activity)
{
    if (gRapidFireCancel) {
        gRapidFireActive = false;
        activity.finished = true;
        return;
    }
    gRapidFireTimer -= gSpeedFactor;
    if (gRapidFireTimer > 0)
        return;
    gHero->fireInterval = HERO_FIRE_INTERVAL;
    gRapidFireActive = false;
    activity.finished = true;
}

void stepShield(CActivity& activity)
{
    gShieldTimer -= gSpeedFactor;
    if (gShieldTimer > 0)
        return;
    gShield->fadingOut = true;
    playEffect(EFFECT_SHIELD_OFF);
    gShieldActive = false;
    activity.finished = true;
}
