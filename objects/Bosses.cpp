/*
 * Carries a boss from level reset to destruction as a state machine advanced by updateCommon.
 * resetCommon draws the random settings and calls onReset, activate places the boss for its
 * entrance, and updateCommon then applies a pending hit before it runs the handler for the current
 * state. Crossing a damage threshold sends the boss into a retreat that ends in STATE_AWAY, where
 * it idles until reenter starts a new entry with energy and damage stages kept. The handlers
 * change the position array, which readPosition and writePosition exchange with the scene node.
 */
#include "objects/Bosses.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/DrawnPoses.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Explosion.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"
#include "objects/SceneParts.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>

// resetCommon draws a new random value at each reset, so this initial value lasts only until the
// first one.
bool gBossShotSoundToggle = false;
// Alternates the two destruction sounds from one boss to the next; it also
// picks the wall sound.
bool gBossDestructionToggle = (std::rand() & 1) != 0;

namespace {

constexpr float ENTRY_HEIGHT = 300;
constexpr float RETREAT_TURN_TICKS = 180;
// Energy below which damage stages 1, 2 and 3 begin: three quarters, half and a quarter of
// BOSS_ENERGY, which is 8000.
constexpr int STAGE_ENERGY[3] = {6000, 4000, 2000};

bool randomBit() { return (std::rand() & 1) != 0; }

Ogre::Quaternion yawOf(float degrees) { return Ogre::Quaternion(Ogre::Degree(degrees), Ogre::Vector3::UNIT_Y); }

} // namespace

// KIND_BOSS exempts the object from the height limit of the collision pass. A boss with another
// kind, such as KIND_BOSS_5, is subject to that limit.
CTheBossBase::CTheBossBase()
{
    category = CATEGORY_ENEMY;
    kind = KIND_BOSS;
}

void CTheBossBase::readPosition()
{
    const Ogre::Vector3& at = node->getPosition();
    storePoint(position, at);
}

void CTheBossBase::writePosition() { node->setPosition(position[0], position[1], position[2]); }

void CTheBossBase::resetCommon()
{
    windowLeft = false;
    // Gives 180 to 420 in steps of 60.
    backOffTimer = float((std::rand() % 5 + 3) * 60);
    narrowAim = randomBit();
    entrySide = std::rand() % 2 + 1;
    entrySeconds = 4;
    gBossShotSoundToggle = randomBit();
    rightOfCamera = randomBit();

    smoking = false;
    for (int gun = 0; gun < 6; ++gun) {
        volleyShots[gun] = 0;
        gunEnabled[gun] = true;
    }
    stagesPassed = 0;
    smokeIndex = 0;

    // Each column of X and Z is one smoke point on the body, used once the matching damage stage
    // is passed. Point 0 lies 10 to 29 to the positive side, point 1 between -9 and 10, and point
    // 2 on the centre line.
    smokeOffsetsX[0] = float(std::rand() % 20 + 10);
    smokeOffsetsX[1] = float(10 - std::rand() % 20);
    smokeOffsetsX[2] = 0;
    smokeOffsetsZ[0] = float(5 - std::rand() % 10);
    smokeOffsetsZ[1] = float(-5 - std::rand() % 10);
    smokeOffsetsZ[2] = float(std::rand() % 10 + 5);

    // The drawn value, 0, 60 or 120, is kept in gunDelays so that activate can reload gunTimers
    // from it.
    for (int gun = 0; gun < 6; ++gun)
        gunDelays[gun] = gunTimers[gun] = float((std::rand() % 3) * 60);
    // Adding the tube index staggers the tubes: tube 0 gets 0 to 120, tube 2 gets 120 to 240.
    for (int tube = 0; tube < 3; ++tube)
        tubeDelays[tube] = tubeTimers[tube] = float((std::rand() % 3 + tube) * 60);

    advancePhase = false;
    advanceNear = true;
    speedXMax = 2.0f;
    accelX = 0.1f;
    accelZ = 0.1f;
    nearCamera = false;
    speedZMax = 2.0f;
    advanceAccel = 0.1f;
    advanceSpeedMax = 5.0f;

    // The node is created once and kept across resets, while the old entity is destroyed before
    // onReset runs.
    if (!node)
        node = gSceneManager->createSceneNode();
    destroyEntity(entity);
    onReset();
}

// The mesh is scaled evenly so that its x extent becomes width: a mesh 50 wide and 10 high built
// at width 200 gets scale 4 and a height of 40. The margins go into halfSize, the collision box,
// but not into size. Run this before buildPart, which divides by the scale set here.
void CTheBossBase::buildBody(float width, const char* mesh, const char* material, float marginX, float marginZ)
{
    entity = gSceneManager->createEntity(mesh);
    entity->setMaterialName(material);
    drawBeforeFloor(entity);
    node->attachObject(entity);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    scale = width / extent.x;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = extent[axis] * scale;
    halfSize[0] = size[0] / 2 + marginX;
    halfSize[1] = size[1] / 2;
    halfSize[2] = size[2] / 2 + marginZ;
    narrowAim = false;
}

// Part positions and widths are world units; the part's node hangs below
// the scaled body node.
Ogre::Entity* CTheBossBase::buildPart(Ogre::SceneNode* partNode, float width, const char* mesh, const char* material,
                                      float x, float y, float z)
{
    Ogre::Entity* part = gSceneManager->createEntity(mesh);
    part->setMaterialName(material);
    drawBeforeFloor(part);
    partNode->attachObject(part);
    // Dividing by the body scale cancels what the part inherits from the parent node. With a body
    // scale of 4, a mesh 10 wide that should measure 40 gets 40 / 10 / 4 = 1, and an x offset of
    // 20 is stored as 5.
    float partScale = width / part->getBoundingBox().getSize().x / scale;
    partNode->setScale(partScale, partScale, partScale);
    partNode->setPosition(x / scale, y / scale, z / scale);
    return part;
}

// Takes the node out of the scene without destroying it, so that a later resetCommon can reuse it.
void CTheBossBase::deactivate()
{
    detachFromRoot(node);
    onDeactivate();
}

// Needs halfSize from buildBody: xMin and xMax bound the centre of the boss, half its width inside
// the field edges.
void CTheBossBase::setLimits()
{
    xMin = gFieldXMin + halfSize[0];
    xMax = gFieldXMax - halfSize[0];
    launching = false;
    beamOn = false;
    // Gives 180 to 540 in steps of 60.
    phaseTimer = float((std::rand() % 7 + 3) * 60);
    shakeDone = false;
    // The charge mode sweeps within this window too; only the missile mode
    // sets one of its own, so the bosses that charge sweep between the walls.
    windowMinX = xMin;
    windowMaxX = xMax;
    onActivate();
}

// Falls by two section lengths for each level in the group: level 5 gives 10 section lengths,
// level 10 gives 0.
float CTheBossBase::hoverDepth(int levelInGroup) const { return 2.0f * (10 - levelInGroup) * gSectionLength; }

void CTheBossBase::turnTo(float yawDegrees) { node->setOrientation(yawOf(yawDegrees)); }

// Stores the path as a start and a difference, so that enter only has to scale the difference. The
// path ends at the play height, 300 units beyond the hover depth; position and node are both set
// at once, so the two agree before the first tick.
void CTheBossBase::enterPathFrom(float x, float y, float z)
{
    progress = 0;
    pathZ0 = z;
    pathDZ = hoverDepth(gLevelInGroup) + 300 - z;
    pathY0 = y;
    pathDY = gPlayHeight - y;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    node->setPosition(x, y, z);
}

// Starts the fight afresh: unlike reenter, it restores full energy and clears the damage stages.
// The body must already be built, because the limits and the height of boss 5 come from its size.
void CTheBossBase::activate()
{
    setLimits();
    stagesPassed = 0;
    smoking = dead = hit = false;
    wallClamp = true;
    for (int gun = 0; gun < gunCount; ++gun)
        gunTimers[gun] = gunDelays[gun];
    energy = BOSS_ENERGY;
    driftSpeed = speedZ = speedX = 0;

    float x, y, z;
    if (kind == KIND_BOSS_5) {
        x = gCorridorWidth / 2 - 200;
        // Puts the centre at two thirds of the body height: a boss 90 high stands at 60.
        y = size[1] - size[1] / 3;
        position[0] = x;
        position[1] = y;
        // setMode also sets STATE_DIVING, so boss 5 goes straight to strike and skips enter.
        setMode(BOSS_MODE_WALK_IN);
        z = gLevelAdvancing ? size[2] / 2 + gScrollTargetZ - 300 : size[2] / 2 + gCameraPos.z - 100;
    } else {
        x = gCorridorWidth / 2;
        y = gPlayHeight + ENTRY_HEIGHT;
        entrySide = std::rand() % 2 + 1;
        state = STATE_FLYING_IN;
        halfwayPlayed = false;
        // Entering on the advance into its level, it starts behind the
        // section the camera scrolls to.
        z = gLevelAdvancing ? gScrollTargetZ - 600 : gFieldZMin - 300;
    }
    enterPathFrom(x, y, z);
    extrasCalled = turnDone = false;

    turretAngle = 180;
    turnTo(180);
    baseOrientation = node->getOrientation();
    roll = 0;
    node->setOrientation(baseOrientation);
    attachToRoot(node);
}

// Energy, stagesPassed and smoking stay as they are, so damage carries over from before the
// retreat. The wall clamp, which the retreat switched off, comes back on.
void CTheBossBase::reenter()
{
    wallClamp = true;
    // Anywhere between its walls, 10 units clear of each: further out it
    // would come in past a wall and snap back to it off screen.
    float left = xMin + 10;
    // With xMin 100 and xMax 900 this is 780, and x falls between 110 and 889. In a field too
    // narrow for the margins it is 0 or less; x then stays at left and the modulo by zero is
    // avoided.
    int spread = int(xMax - 10 - left);
    float x = left + float(spread > 0 ? std::rand() % spread : 0);
    entrySide = std::rand() % 2 + 1;
    float y = gPlayHeight + ENTRY_HEIGHT;
    float z = gLevelAdvancing ? gScrollTargetZ - 600 : gFieldZMin - 300;
    enterPathFrom(x, y, z);
    turnTo(180);
    baseOrientation = node->getOrientation();
    roll = 0;
    node->setOrientation(baseOrientation);
    // It comes in anew from beyond the far edge.
    snapDrawnPose(node);
    state = STATE_FLYING_IN;
    halfwayPlayed = false;
}

// Selects the state along with the mode: a retreat runs under STATE_IN_FORMATION, every other mode
// under STATE_DIVING, which updateCommon hands to strike. Speeds and the per-mode flags restart
// even if the mode is unchanged.
void CTheBossBase::setMode(int newMode)
{
    if (mode == BOSS_MODE_CHARGE && newMode == BOSS_MODE_RETREAT) {
        // No beam will come: the phase logic must not wait for one.
        chargeDone = true;
        stopEffect(EFFECT_CHARGE);
    }
    mode = newMode;
    speedZ = speedX = 0;
    extrasCalled = turnDone = false;

    float x = position[0];
    if (newMode == BOSS_MODE_RETREAT) {
        state = STATE_IN_FORMATION;
        // The retreat drifts sideways and may cross a wall; with the clamp on it would be thrown
        // back.
        wallClamp = false;
        // Extras still in play from before stay counted: the boss's return
        // waits for the count to reach 0.
        gExtraAlive = extrasInSlots();
        gExtraLimit = EXTRA_SLOTS;
        // Both camera flags are fixed here for the whole retreat. Testing them again each tick
        // could reverse the turn or the drift as the boss crosses the camera.
        nearCamera = position[2] > gCameraPos.z + 200;
        rightOfCamera = x > gCameraPos.x;
        retreatSpeedXMax = retreatSpeedZMax = 3.0f;
        retreatSpeedX = retreatSpeedZ = 0;
        retreatApproach = true;
        progress = 0;
        return;
    }
    state = STATE_DIVING;
    if (newMode == BOSS_MODE_CHARGE) {
        sweepTimer = 0;
        chargeDone = beamOn = positioned = firing = false;
        chargeStep = 0;
        chargeStepTimer = 60;
        stage = 0;
        trigger();
    } else if (newMode == BOSS_MODE_MISSILE) {
        positioned = false;
        windowLeft = !windowLeft;
        // The window is normally 100 wide around the boss and shifts inward near a wall. With
        // limits 100 and 900, x = 500 gives 450 to 550, x = 120 gives 150 to 270, and x = 880
        // gives 730 to 850.
        windowMinX = x - 50;
        windowMaxX = x + 50;
        if (x - 50 < xMin) {
            windowMinX = xMin + 50;
            windowMaxX = x + 150;
        }
        if (windowMaxX > xMax) {
            windowMinX = x - 150;
            windowMaxX = xMax - 50;
        }
        backingOff = false;
    }
}

// ---------------------------------------------------------- shared tick --

void CTheBossBase::takeHit()
{
    // The collision pass leaves hit, hitBy and hitByCategory behind, and this consumes them. A
    // dying boss drops its hits, so destroy cannot run again from here. Clearing the flag means
    // that lasting contact costs energy again only when it is flagged anew.
    if (hit && state != STATE_DYING) {
        switch (hitByCategory) {
        case CATEGORY_ENEMY: // an enemy flew into it: a push sideways
            energy -= 25;
            // The other object receives a quarter of the boss's sideways speed: a speedX of 2
            // gives an impulse of 0.5.
            if (hitBy)
                hitBy->impulse = 0.25f * speedX;
            checkDamage();
            break;
        case CATEGORY_LASER: // only the ship's shots, once out of the gun
            if (hitBy && !hitBy->launching && hitBy->kind == SHOT_OF_HERO) {
                energy -= contactDamage(*hitBy);
                checkDamage();
            }
            break;
        case CATEGORY_HERO:
            if (!gHero->invulnerable) {
                energy -= 25;
                checkDamage();
            }
            break;
        default:
            break;
        }
    }
    hit = false;
}

void CTheBossBase::emitSmoke()
{
    if (!smoking)
        return;
    if (smokeTimer > 0) {
        smokeTimer -= gSpeedFactor;
        return;
    }
    bool still = state == STATE_IN_FORMATION;
    emitTrailSmoke(position[0] + smokeOffsetsX[smokeIndex], position[1],
                   position[2] + 2 * smokeOffsetsZ[smokeIndex], still);
    // Puffs come at a third of the rate while the boss is in STATE_IN_FORMATION.
    smokeTimer = still ? 3.0f : 1.0f;
    // Cycles through the points of the stages passed so far: after two stages the index runs 0, 1,
    // 0, 1.
    smokeIndex += 1;
    if (smokeIndex >= stagesPassed)
        smokeIndex = 0;
}

void CTheBossBase::clampToWalls()
{
    // Standing exactly on a limit does not count as a wall hit, so a boss just placed there does
    // not set off the sound again.
    if (!wallClamp || (position[0] >= xMin && position[0] <= xMax))
        return;
    bool left = position[0] < xMin;
    position[0] = left ? xMin : xMax;
    hitRightWall = !left;
    movingLeft = !left;
    // Turns the boss back into the field at speed 1, whatever its speed was: from the left wall to
    // the right, from the right wall to the left.
    speedX = left ? 1.0f : -1.0f;
    playEffect(gBossDestructionToggle ? EFFECT_CONCRETE_1 : EFFECT_CONCRETE_2);
}

// The hit comes first because it may change the state, and the new state's handler then runs in
// the same tick. The clamp comes last so that it corrects whatever the handler moved.
void CTheBossBase::updateCommon()
{
    takeHit();
    emitSmoke();
    switch (state) {
    case STATE_FLYING_IN:
        enter();
        break;
    case STATE_IN_FORMATION:
        if (mode == BOSS_MODE_RETREAT)
            retreat();
        break;
    case STATE_DIVING:
        strike();
        break;
    case STATE_DYING:
        die();
        break;
    default: // away: waits for its return
        break;
    }
    clampToWalls();
}

// ---------------------------------------------------------------- entry --

void CTheBossBase::enter()
{
    float duration = entrySeconds * gTicksPerSecond;
    float t = progress / duration;
    // Eases out: halfway through the time, t = 0.5 gives 0.75 of the path, and the speed reaches
    // zero at t = 1.
    float arrive = t * (2 - t);
    position[2] = pathZ0 + pathDZ * arrive;
    position[1] = pathY0 + pathDY * arrive;
    // Side 1 turns up from 0 to 180 degrees and side 2 down from 360 to 180, so both begin and end
    // with the same heading but rotate opposite ways.
    turnTo(entrySide == 1 ? 180 * arrive : 360 - 180 * arrive);

    progress += gSpeedFactor;
    if (progress > float(entrySeconds / 2) * gTicksPerSecond && !halfwayPlayed) {
        playEffect(EFFECT_FALL_1);
        halfwayPlayed = true;
    }
    if (progress <= duration)
        return;
    // The last step rarely lands exactly on the end of the path, so heading, depth and height are
    // set outright.
    turnTo(180);
    baseOrientation = node->getOrientation();
    setMode(BOSS_MODE_LASER);
    // During an advance the depth is that of the next level in the group, two section lengths less
    // than for the current one.
    position[2] = hoverDepth(gLevelAdvancing ? gLevelInGroup + 1 : gLevelInGroup) + 300;
    position[1] = gPlayHeight;
}

// ---------------------------------------------------------------- damage --

void CTheBossBase::checkDamage()
{
    // Destruction is tested before the stages, so a fatal hit never starts a retreat.
    if (energy <= 0) {
        destroy();
        return;
    }
    // One stage a hit, however far the hit went.
    if (energy < STAGE_ENERGY[0] && !smoking) {
        smoking = true;
        stagesPassed = 1;
        passStage(POWERUP_POINTS, EFFECT_FALL_1);
    } else if (energy < STAGE_ENERGY[1] && stagesPassed < 2) {
        stagesPassed = 2;
        passStage(POWERUP_FIRST_AID, EFFECT_FALL_2);
    } else if (energy < STAGE_ENERGY[2] && stagesPassed < 3) {
        stagesPassed = 3;
        passStage(POWERUP_RAPID_FIRE, EFFECT_FALL_1);
    }
}

void CTheBossBase::passStage(int powerupKind, int fallSound)
{
    dropPowerup(powerupKind, position[0], position[1], position[2], position[0] >= gCorridorWidth / 2);
    playEffectIfIdle(EFFECT_BOSS_EXPLOSION_2);
    playEffectIfIdle(fallSound);
    // stagesPassed must already include the new stage: 2 selects point 1, which emitSmoke then
    // adds to its cycle.
    int point = stagesPassed - 1;
    startEmitter(position[0] + smokeOffsetsX[point], position[1], position[2] + smokeOffsetsZ[point], 2.0f);
    startActivity(ACT_CAMERA_SHAKE, -1, 0);
    setMode(BOSS_MODE_RETREAT);
}

// Starts the death sequence that die carries on. The powerup call has to read hitRightWall before
// the flag is overwritten below.
void CTheBossBase::destroy()
{
    playEffect(EFFECT_BOSS_EXPLOSION_1);
    playEffect(EFFECT_BOSS_ENGINE_BUSTED);
    gLevelScore += BOSS_POINTS;
    updateHud();
    startEmitter(position[0], position[1], position[2], 3.0f);
    dropPowerup(POWERUP_EXTRA_LIFE, position[0], position[1], position[2], !hitRightWall);
    startActivity(ACT_CAMERA_SHAKE, -1, 0);
    hitRightWall = !rollingPositive;
    deathTimer = 60;
    deathPitch = 0;
    deathBlasts = 0;
    state = STATE_DYING;
    // A boss shot down during a retreat has its clamp off; this keeps the wreck between the walls.
    wallClamp = true;
    playEffect(gBossDestructionToggle ? EFFECT_BOSS_SOUND_1 : EFFECT_BOSS_SOUND_2);
    gBossDestructionToggle = !gBossDestructionToggle;
}

// -------------------------------------------------------------- retreat --

void CTheBossBase::retreat()
{
    if (!turnDone) {
        // Turns from 180 to 0 when right of the camera and from 180 to 360 when left of it. Both
        // end at the heading that turnTo(0) sets exactly.
        float t = progress / RETREAT_TURN_TICKS;
        float arrive = t * (2 - t);
        turnTo(rightOfCamera ? 180 - 180 * arrive : 180 + 180 * arrive);
        progress += gSpeedFactor;
        if (progress > RETREAT_TURN_TICKS) {
            turnTo(0);
            baseOrientation = node->getOrientation();
            turnDone = true;
        }
    }
    position[1] += 2 * gSpeedFactor;

    float step = 0.05f * gSpeedFactor;
    if (retreatApproach) {
        // A boss not yet near the camera first gathers speed toward positive z and passes into the
        // reversal once it exceeds 3, after about 60 ticks at a speed factor of 1. One already
        // near skips that swing and speeds up away from the start.
        if (!nearCamera) {
            retreatSpeedZ += step;
            if (retreatSpeedZ > retreatSpeedZMax) {
                retreatSpeedZ = retreatSpeedZMax;
                retreatApproach = false;
            }
        } else {
            retreatSpeedZ -= step;
            if (retreatSpeedZ < -retreatSpeedZMax) {
                retreatSpeedZ = -retreatSpeedZMax;
                retreatApproach = false;
            }
        }
    } else {
        retreatSpeedZ -= 0.1f * gSpeedFactor; // away from the camera, without limit
    }
    // extrasCalled limits this to one start per retreat, since the condition stays true on later
    // ticks.
    if (!extrasCalled && position[2] < gCameraPos.z - 300) {
        const bool callBossBack = true;
        startActivity(ACT_EXTRA_ENEMIES, -1, 0, &callBossBack);
        extrasCalled = true;
    }
    // This line lies beyond the one that calls the extras, so their activity has already been
    // started when the boss goes away.
    if (position[2] < gCameraPos.z - 300 - size[2])
        state = STATE_AWAY;

    // The drift heads toward the camera's side: from the right the speed falls by 0.1 a tick to
    // -3, from the left it rises to 3, in about 30 ticks.
    float limit = rightOfCamera ? -retreatSpeedXMax : retreatSpeedXMax;
    float sideStep = 0.1f * gSpeedFactor;
    retreatSpeedX = limit > 0 ? std::min(retreatSpeedX + sideStep, limit) : std::max(retreatSpeedX - sideStep, limit);

    position[0] += retreatSpeedX * gSpeedFactor;
    position[2] += retreatSpeedZ * gSpeedFactor;
}

// ---------------------------------------------------------- destruction --

void CTheBossBase::die()
{
    // The first blast waits 60, and each of the five is followed by a pause of 60 or 120.
    if (deathTimer > 0) {
        deathTimer -= gSpeedFactor;
    } else if (deathBlasts < 5) {
        deathBlasts += 1;
        playEffect(EFFECT_BOSS_EXPLOSION_2);
        startEmitter(position[0], position[1], position[2], 2.0f);
        deathTimer = float((std::rand() % 2 + 1) * 60);
    }
    position[1] += gSpeedFactor; // the wreck rises toward the camera

    // shakeDone is cleared in setLimits, so the flyby and its shake come once per activation.
    if (!shakeDone && position[2] > gCameraPos.z + 100) {
        shakeDone = true;
        playEffect(EFFECT_HUGE_FLYBY);
        const CShakeParameter heavy = {7.0f, true};
        startActivity(ACT_CAMERA_SHAKE, -1, 0, &heavy);
    }
    // Tips by 0.05 degrees a tick at a speed factor of 1 and stops near -25 after about 500 ticks,
    // while the yaw below goes on.
    if (deathPitch > -25) {
        node->pitch(Ogre::Degree(-0.05f * gSpeedFactor), Ogre::Node::TS_LOCAL);
        deathPitch -= 0.05f * gSpeedFactor;
    }
    node->yaw(Ogre::Degree(rightOfCamera ? -0.05f * gSpeedFactor : 0.05f * gSpeedFactor), Ogre::Node::TS_LOCAL);

    // The drift speeds up steadily: from rest, 100 ticks at a speed factor of 1 bring it to 0.5.
    driftSpeed += 0.005f * gSpeedFactor;
    position[2] += driftSpeed * gSpeedFactor;
    if (position[2] > size[1] + gOuterZMax + 50) {
        bossDefeated();
        // The collision pass skips objects marked dead.
        dead = true;
    }
}

// The ship becomes invulnerable before the closing activities are started; takeHit reads the same
// flag and ignores contact with the ship.
void bossDefeated()
{
    gHero->invulnerable = true;
    awardAchievement(AWARD_STREAK_3);
    awardAchievement(AWARD_STREAK_10);
    awardAchievement(AWARD_QUICK_BOSS);
    startActivity(ACT_AWARD_DISPLAY, -1, 60);
    startActivity(ACT_LEVEL_COMPLETE, -1, 120);
}
