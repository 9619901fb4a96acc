/*
 * Carries an enemy through its shared life: it is drawn up at reset, brought into a cell or in
 * from a side, moved tick by tick, damaged, and dropped out of the field. The kinds call
 * updateCommon, which answers a pending contact first, then moves the enemy by its state, then
 * checks the field edges. Movement works on the position array, not on the scene node, so a tick
 * has to sit between readPosition and writePosition. Damage leads through checkDamage to
 * STATE_DYING, where the grid, the reservations and gLiveEnemyCount are settled and
 * callReinforcement either fills the freed cell or ends the level.
 */
#include "objects/Enemies.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Explosion.h"
#include "objects/ExtraEnemies.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"
#include "objects/SceneParts.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>

bool gDiveActive = false;
CTheEnemyBase* gDiveEnemy = nullptr;
bool gFlipDiveActive = false;
bool gEnemySoundToggle = false;
bool gEnemyFallSoundToggle = false;

namespace {

constexpr float ENEMY_WIDTH = 50;
// Used along x and z alike. Bodies 50 wide at 80 apart leave a gap of 30 across, and two
// neighbours swinging towards each other by 3 still keep 24.
constexpr float CELL_SPACING = 80;
constexpr float WOBBLE_AMPLITUDE = 3;
constexpr float WOBBLE_ROLL = 7; // degrees
constexpr float FLY_IN_HEIGHT = 500;
constexpr float WALL_BOUNCE_SPEED = 4;
constexpr int FRESH_ENERGY = 50;
constexpr int SMOKING_ENERGY = 30;

// The hover's channels. Times and periods are kept x, y, z, roll; offsets
// and direction flags x, z, y, roll.
enum Channel { CH_X, CH_Y, CH_Z, CH_ROLL };
// Maps a channel to its slot in wobbleOffset and wobbleNegative: y is channel 1 but slot 2, z is
// channel 2 but slot 1. Using the channel directly on those arrays would swap height and depth.
constexpr int OFFSET_INDEX[4] = {0, 2, 1, 3};

bool randomBit() { return (std::rand() & 1) != 0; }

} // namespace

CTheEnemyBase::CTheEnemyBase()
{
    // These draws belong to the object, not to one life: resetCommon does not repeat them.
    // depthSpeedMax falls in 1 to 4, extraTurnX in 250 to 699 and extraEntryHeight in 500 to 799.
    category = CATEGORY_ENEMY;
    depthSpeedMax = float(std::rand() % 4 + 1);
    tumbles = randomBit();
    extraTurnX = float(std::rand() % 450 + 250);
    extraEntryHeight = float(std::rand() % 300 + 500);
    voice = std::rand() % ROBOT_VOICES;
    entersFromRight = std::rand() % 2;
}

bool CTheEnemyBase::charge(bool) { return false; }

void CTheEnemyBase::resetCommon()
{
    narrowSights = randomBit();
    passes = std::rand() % 5 + 1;
    flyInTurn = std::rand() % 3;
    // Integer division makes this 1 or 2 whole seconds: a draw of 7 gives 0 + 1, a draw of 13
    // gives 1 + 1.
    flyInSeconds = std::rand() % 20 / 10 + 1;
    gEnemySoundToggle = randomBit();
    spinNegative = randomBit();

    smoking = false;
    fallDrift = 0;
    volleyCount = 0;
    shotTimer = 0;
    sideSpeedMax = 8;
    sideAccel = 0.4f;
    depthSpeedMaxFast = 8;
    depthAccelFast = 0.4f;

    // Each axis gets a period from one second up to just under four, so neighbours drift out of
    // step. The roll then copies the x period, which keeps the tilt in time with the sideways
    // swing.
    for (int channel = CH_X; channel <= CH_Z; ++channel)
        wobblePeriod[channel] = gTicksPerSecond + float(std::rand() % int(3 * gTicksPerSecond));
    wobblePeriod[CH_ROLL] = wobblePeriod[CH_X];
    for (float& offset : wobbleOffset)
        offset = 0;
    // x, y and roll are drawn; z keeps its direction.
    wobbleNegative[OFFSET_INDEX[CH_X]] = randomBit();
    wobbleNegative[OFFSET_INDEX[CH_Y]] = randomBit();
    wobbleNegative[OFFSET_INDEX[CH_ROLL]] = randomBit();

    // The scene node is made once and kept over later resets, while the mesh entity is dropped
    // each time before the kind's onReset runs.
    if (!node)
        node = gSceneManager->createSceneNode();
    destroyEntity(entity);
    onReset();
}

void CTheEnemyBase::buildBody(const char* mesh, const char* material)
{
    gunOffset = kind == KIND_FLIPPER ? 7 : 18;
    entity = gSceneManager->createEntity(mesh);
    entity->setMaterialName(material);
    drawBeforeFloor(entity);
    node->attachObject(entity);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    // One factor taken from the x extent scales all axes, so proportions hold: a mesh 200 wide and
    // 80 high gets 0.25 and ends up 50 by 20. The mesh must have a width above zero.
    scale = ENEMY_WIDTH / extent.x;
    for (int axis = 0; axis < 3; ++axis) {
        size[axis] = extent[axis] * scale;
        halfSize[axis] = size[axis] / 2;
    }
    node->setScale(scale, scale, scale);
}

// The guns sit in front of the body (its forward is -z). Their positions
// are kept in world units: the shots are placed from them directly.
void CTheEnemyBase::buildGunNodes()
{
    // Relies on size and gunOffset as buildBody leaves them, so the body is built first. The nodes
    // are created once and only moved on later calls.
    if (!gunNodeA)
        gunNodeA = node->createChildSceneNode();
    if (!gunNodeB)
        gunNodeB = node->createChildSceneNode();
    float front = -(size[2] / 2 + 20);
    gunNodeA->setPosition(-gunOffset, 0, front);
    gunNodeB->setPosition(gunOffset, 0, front);
}

void CTheEnemyBase::deactivate()
{
    // gLiveEnemyCount is left alone here, because checkDamage and leaveField take a formation
    // enemy off it at the moment it is lost.
    detachFromRoot(node);
    if (extra) {
        // A newer extra may hold the slot by now (a new run of extra enemies
        // empties the slots): only this enemy's own entry goes, and the count
        // follows the slots, so that the boss's return is never waited for
        // in vain.
        if (sideSlot >= 0 && sideSlot < EXTRA_SLOTS && gExtraSlots[sideSlot] == this)
            gExtraSlots[sideSlot] = nullptr;
        gExtraAlive = extrasInSlots();
    }
    onDeactivate();
}

void CTheEnemyBase::prepareActivation()
{
    // The limits are for the body's centre, drawn in by half its width so that its side, not its
    // middle, stops at the wall. halfSize must therefore be set before activation.
    minX = gFieldXMin + halfSize[0];
    maxX = gFieldXMax - halfSize[0];
    dropKind = -1;
    launching = false;
    beamFiring = false;
    reinforcementCalled = true;
    beforeFirstFlip = true;
}

// The level whose section the cell lies in: while the camera scrolls on,
// the one it scrolls to.
float CTheEnemyBase::cellDepth() const
{
    int levelInGroup = gLevelAdvancing ? gLevelInGroup + 1 : gLevelInGroup;
    // A higher level lies at a smaller z. With gLevelInGroup 3, a section length of 300 and row 2,
    // the slot is 7 and the depth 7 * 600 + 130 + 160 = 4490; while advancing, slot 6 gives 3890.
    int slot = 10 - levelInGroup;
    return slot * gSectionLength * 2 + 130 + row * CELL_SPACING;
}

float CTheEnemyBase::facingYaw() const { return kind == KIND_FLIPPER ? 0.0f : 180.0f; }

void CTheEnemyBase::activate(int cellRow, int cellColumn, bool isPlaced, bool flyIn)
{
    // Has to come first: it resets dropKind to -1, which would otherwise wipe the power-up chosen
    // further down.
    prepareActivation();
    gLiveEnemyCount += 1;
    gSpawnedEnemyCount += 1;

    smoking = dead = hit = false;
    bouncesOffWalls = true;
    wobbleRestart = true;
    wobbleSettling = false;
    for (float& offset : wobbleOffset)
        offset = 0;

    if (isPlaced)
        shotTimer = gLevelAdvancing ? 50 * gTicksPerSecond : 9 * gTicksPerSecond;
    else
        shotTimer = std::min(shotTimer, gShotDelayBound);
    placed = isPlaced;
    // Replaces whichever delay was chosen above, placed or not, so it must stay after that choice.
    if (kind == KIND_BEAMER)
        shotTimer = 2 * gShotDelayBound;

    energy = FRESH_ENERGY;
    fallSpeed = fallDrift = depthSpeed = sideSpeed = 0;

    // Every gDropStride-th enemy carries a power-up, up to gDropMax a level.
    // After the entry at gDropWrap the cursor goes on at entry 1.
    if (gDropStride > 0 && gPowerupsDropped < gDropMax && gSpawnedEnemyCount % gDropStride == 0
        && gDropCursor >= 0 && gDropCursor < DROP_LIST_SLOTS) {
        // The total rises when the power-up is assigned, not when it falls out, so an enemy that
        // leaves alive has still used one of gDropMax. activateExtra adds to the same total.
        dropKind = gDropList[gDropCursor];
        if (gDropCursor == gDropWrap)
            gDropCursor = 0;
        gDropCursor += 1;
        gPowerupsDropped += 1;
    }

    extra = false;
    row = cellRow;
    column = cellColumn;
    float cellX = column * CELL_SPACING + 40;
    float cellZ = cellDepth();
    if (flyIn) {
        state = STATE_FLYING_IN;
        float startY = gPlayHeight + FLY_IN_HEIGHT;
        float startZ = gLevelAdvancing ? gScrollTargetZ - 500 : gFieldZMin - 200;
        // The flight is stored as start plus change for flyIn to scale. With a play height of 100
        // it starts at 600 and a change of -500 brings it down to 100.
        phaseTime = 0;
        flyInStartZ = startZ;
        flyInDepth = cellZ - startZ;
        flyInStartY = startY;
        flyInDrop = -FLY_IN_HEIGHT;
        anchor[0] = position[0] = cellX;
        anchor[1] = position[1] = startY;
        anchor[2] = position[2] = startZ;
    } else {
        state = STATE_IN_FORMATION;
        anchor[0] = position[0] = cellX;
        anchor[1] = position[1] = gPlayHeight;
        anchor[2] = position[2] = cellZ;
    }

    node->setPosition(position[0], position[1], position[2]);
    float turn = facingYaw();
    yaw = aimYaw = aimYawTarget = turn;
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(turn), Ogre::Vector3::UNIT_Y));
    // Holds the heading without any roll. hover multiplies the current roll onto it afresh, so the
    // tilt does not add up from tick to tick.
    baseOrientation = node->getOrientation();
    pitch = bank = 0;
    node->setOrientation(baseOrientation * Ogre::Quaternion(Ogre::Degree(0), Ogre::Vector3::UNIT_Z));

    attachToRoot(node);
    // The cell is taken from activation on, even while the enemy is still flying in, which is why
    // checkDamage also empties it for STATE_FLYING_IN. Row and column must lie inside the grid.
    gFormationGrid[row * FORMATION_COLUMNS + column] = this;
    onActivate();
}

void CTheEnemyBase::activateExtra(int slot)
{
    // An extra takes no grid cell and is not added to gLiveEnemyCount; leaveField and checkDamage
    // test `extra` to keep that count right.
    prepareActivation();
    extra = true;
    sideSlot = slot;

    // Outside a boss level, slot 2 gives one first aid and one extra life, each barred by its flag
    // once assigned. The first aid is tested first: if it is still due at 15 extras started, it
    // goes out then and the extra life waits for the next slot 2.
    if (!gLevelAdvancing && gBossLevel) {
        if (slot == 2)
            dropKind = (std::rand() & 1) == 1 ? POWERUP_WIDE_LASER : POWERUP_RAPID_FIRE;
        else
            dropKind = slot == 1 ? POWERUP_FIRST_AID : POWERUP_POINTS;
    } else if (slot == 2 && gExtrasStarted > 8 && !gExtraFirstAidDropped) {
        dropKind = POWERUP_FIRST_AID;
        gExtraFirstAidDropped = true;
    } else if (slot == 2 && gExtrasStarted > 14 && !gExtraLifeDropped) {
        dropKind = POWERUP_EXTRA_LIFE;
        gExtraLifeDropped = true;
    } else {
        dropKind = POWERUP_POINTS;
    }
    gPowerupsDropped += 1;

    smoking = dead = hit = false;
    // Stays off during the entry, or keepInField would pull the enemy from its start beyond the
    // side straight to the wall. checkDamage turns it on for the fall.
    bouncesOffWalls = false;
    wobbleSettling = false;
    shotTimer = std::min(shotTimer, gShotDelayBound);
    energy = FRESH_ENERGY;
    fallSpeed = fallDrift = depthSpeed = sideSpeed = 0;

    headingNegative = entersFromRight != 0;
    position[0] = entersFromRight ? 900.0f : -100.0f;
    position[1] = extraEntryHeight;
    // tweenBegin is ordered x, y, z but tweenChange y, x, z, so index 0 below is the height
    // change: from 600 to a play height of 100 it is -500.
    tweenBegin[1] = extraEntryHeight;
    tweenChange[0] = gPlayHeight - extraEntryHeight;
    position[2] = gCameraPos.z - 50 - slot * 120.0f;
    tweenBegin[2] = position[2];
    tweenChange[2] = 0;

    diveType = DIVE_EXTRA;
    state = STATE_DIVING;
    phaseDone[0] = phaseDone[1] = false;
    phaseTime = 0;
    node->setPosition(position[0], position[1], position[2]);

    if (aimsByYaw)
        aimYaw = 180;
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y));
    baseOrientation = node->getOrientation();
    if (!aimsByYaw) {
        bank = 0;
        node->setOrientation(baseOrientation * Ogre::Quaternion(Ogre::Degree(0), Ogre::Vector3::UNIT_Z));
    }
    attachToRoot(node);
    // The kind starts afresh as in the formation: a shielded kind would
    // otherwise keep the shield state of its last life and have no glow.
    onActivate();
}

// ---------------------------------------------------------------- hover --

void CTheEnemyBase::hoverStart()
{
    // The first two change pointers are crossed because tweenChange holds y before x.
    // activateExtra uses the same tween fields, so a hover that follows other use of them must
    // come through wobbleRestart, which refills them here from the present offsets and avoids a
    // jump.
    float* begins[4] = {&tweenBegin[0], &tweenBegin[1], &tweenBegin[2], &rollBegin};
    float* changes[4] = {&tweenChange[1], &tweenChange[0], &tweenChange[2], &rollChange};
    for (int channel = CH_X; channel <= CH_ROLL; ++channel) {
        *begins[channel] = wobbleOffset[OFFSET_INDEX[channel]];
        wobbleTime[channel] = 0;
    }
    if (wobbleSettling) {
        for (int channel = CH_X; channel <= CH_ROLL; ++channel)
            *changes[channel] = -*begins[channel];
    } else {
        // The roll takes the x flag but the opposite target, so it holds its
        // first target for one more swing before it alternates.
        bool xNegative = wobbleNegative[OFFSET_INDEX[CH_X]];
        wobbleNegative[OFFSET_INDEX[CH_ROLL]] = xNegative;
        *changes[CH_X] = (xNegative ? -WOBBLE_AMPLITUDE : WOBBLE_AMPLITUDE) - *begins[CH_X];
        *changes[CH_ROLL] = (xNegative ? WOBBLE_ROLL : -WOBBLE_ROLL) - *begins[CH_ROLL];
        for (int channel : {CH_Y, CH_Z}) {
            bool negative = wobbleNegative[OFFSET_INDEX[channel]];
            *changes[channel] = (negative ? -WOBBLE_AMPLITUDE : WOBBLE_AMPLITUDE) - *begins[channel];
        }
    }
    wobbleRestart = false;
}

// Glides every channel back to 0 within a third of its period; true once
// all four are there.
bool CTheEnemyBase::hoverSettle()
{
    const float begins[4] = {tweenBegin[0], tweenBegin[1], tweenBegin[2], rollBegin};
    const float changes[4] = {tweenChange[1], tweenChange[0], tweenChange[2], rollChange};
    bool settled = true;
    for (int channel = CH_X; channel <= CH_ROLL; ++channel) {
        float& offset = wobbleOffset[OFFSET_INDEX[channel]];
        float third = wobblePeriod[channel] / 3;
        if (wobbleTime[channel] < third) {
            // Dividing by a sixth lets e run from 0 to 2 over the third: with a period of 120
            // ticks it is 1 at tick 20 and 2 at tick 40.
            float e = wobbleTime[channel] / (wobblePeriod[channel] / 6);
            offset = begins[channel] + easeInOut(e, changes[channel]);
            wobbleTime[channel] += gSpeedFactor;
            // Set to exactly 0 because the test below compares with 0; a rounding remainder from
            // the easing would keep the settling from ever finishing.
            if (wobbleTime[channel] >= third)
                offset = 0;
        }
        settled = settled && offset == 0;
    }
    return settled;
}

void CTheEnemyBase::hoverSwing()
{
    float* begins[4] = {&tweenBegin[0], &tweenBegin[1], &tweenBegin[2], &rollBegin};
    float* changes[4] = {&tweenChange[1], &tweenChange[0], &tweenChange[2], &rollChange};
    for (int channel = CH_X; channel <= CH_ROLL; ++channel) {
        int index = OFFSET_INDEX[channel];
        float period = wobblePeriod[channel];
        float& time = wobbleTime[channel];
        float e = time / (period / 2);
        wobbleOffset[index] = *begins[channel] + easeInOut(e, *changes[channel]);
        time += gSpeedFactor;
        if (time < period)
            continue;
        *begins[channel] += *changes[channel];
        wobbleOffset[index] = *begins[channel];
        wobbleNegative[index] = !wobbleNegative[index];
        float amplitude = channel == CH_ROLL ? WOBBLE_ROLL : WOBBLE_AMPLITUDE;
        *changes[channel] = (wobbleNegative[index] ? -amplitude : amplitude) - *begins[channel];
        time = 0;
    }
}

void CTheEnemyBase::hover()
{
    // A restart tick only prepares the swing and keeps the offsets. Position is rebuilt from
    // anchor plus offset, so errors do not build up and moving the anchor moves the whole hover.
    if (wobbleRestart) {
        hoverStart();
    } else if (wobbleSettling) {
        if (hoverSettle()) {
            wobbleSettling = false;
            return;
        }
    } else {
        hoverSwing();
    }
    position[0] = anchor[0] + wobbleOffset[OFFSET_INDEX[CH_X]];
    position[1] = anchor[1] + wobbleOffset[OFFSET_INDEX[CH_Y]];
    position[2] = anchor[2] + wobbleOffset[OFFSET_INDEX[CH_Z]];
    node->setOrientation(baseOrientation
                         * Ogre::Quaternion(Ogre::Degree(wobbleOffset[OFFSET_INDEX[CH_ROLL]]), Ogre::Vector3::UNIT_Z));
}

// --------------------------------------------------------------- fly-in --

void CTheEnemyBase::flyIn()
{
    float duration = flyInSeconds * gTicksPerSecond;
    float t = phaseTime / duration;
    // Fast at first and slowing to a stop: at half the time it is 0.5 * 1.5 = 0.75, so 375 of a
    // 500 drop are already done.
    float arrive = t * (2 - t);
    position[2] = flyInStartZ + flyInDepth * arrive;
    position[1] = flyInStartY + flyInDrop * arrive;

    if (flyInTurn != 0) {
        float turn;
        // Both variants end at facingYaw, coming round from opposite sides: 0 or 360 down to 180,
        // and for the flipper 180 or -180 to 0. A flyInTurn of 0 keeps the heading from
        // activation.
        if (kind == KIND_FLIPPER)
            turn = flyInTurn == 1 ? 180 - 180 * arrive : 180 * arrive - 180;
        else
            turn = flyInTurn == 1 ? 180 * arrive : 360 - 180 * arrive;
        node->setOrientation(Ogre::Quaternion(Ogre::Degree(turn), Ogre::Vector3::UNIT_Y));
    }

    phaseTime += gSpeedFactor;
    if (phaseTime <= duration)
        return;
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(facingYaw()), Ogre::Vector3::UNIT_Y));
    baseOrientation = node->getOrientation();
    yaw = facingYaw();
    // The flipper gets onActivate a second time on landing, while state still reads
    // STATE_FLYING_IN.
    if (kind == KIND_FLIPPER)
        onActivate();
    bank = 0;
    state = STATE_IN_FORMATION;
    gCellReserved[row * FORMATION_COLUMNS + column] = false;
    gColumnReserved[column] = false;
    // Height and depth are set outright, since the last eased step need not hit the cell exactly.
    // The anchor is copied only afterwards, so the hover centres on the cell.
    position[1] = gPlayHeight;
    position[2] = cellDepth();
    std::copy(position, position + 3, anchor);
    wobbleRestart = true;
}

// ---------------------------------------------------------- shared tick --

void CTheEnemyBase::readPosition()
{
    const Ogre::Vector3& at = node->getPosition();
    storePoint(position, at);
}

void CTheEnemyBase::writePosition() { node->setPosition(position[0], position[1], position[2]); }

void CTheEnemyBase::takeHits()
{
    if (hit && !stopHit()) {
        switch (hitByCategory) {
        case CATEGORY_HERO:
            takeRam();
            break;
        case CATEGORY_ENEMY:
            takeCrash();
            break;
        case CATEGORY_LASER:
        case CATEGORY_MISSILE:
            takeShot();
            break;
        default:
            break;
        }
    }
    // Cleared even when the hit was stopped, so one contact is not answered again on the next
    // tick.
    hit = false;
}

bool CTheEnemyBase::stopHit() { return state == STATE_DYING; }

void CTheEnemyBase::takeRam()
{
    // From fresh energy, one ram leaves 25, which smokes, and a second leaves 0, which destroys.
    if (!gHero->invulnerable)
        loseEnergy(RAM_COST);
}

void CTheEnemyBase::takeCrash()
{
    // The cost equals FRESH_ENERGY, so a single crash brings down even an undamaged enemy. Half
    // the side speed carries on into the fall.
    energy -= CRASH_COST;
    fallDrift = sideSpeed / 2;
    checkDamage();
}

// A missile still leaving its launcher does no harm.
void CTheEnemyBase::takeShot()
{
    if (hitBy && !hitBy->launching)
        loseEnergyToShot(*hitBy);
}

void CTheEnemyBase::loseEnergy(int cost)
{
    energy -= cost;
    checkDamage();
}

void CTheEnemyBase::loseEnergyToShot(const CCollideableObject& shot)
{
    energy -= contactDamage(shot);
    fallDrift = sideSpeed / 2;
    // Called before checkDamage, so the kind's hook runs before this shot can turn the enemy to
    // STATE_DYING.
    shotThrough();
    checkDamage();
}

void CTheEnemyBase::emitSmoke()
{
    if (!smoking)
        return;
    smokeTimer -= gSpeedFactor;
    if (smokeTimer > 0)
        return;
    bool still = state == STATE_IN_FORMATION;
    emitTrailSmoke(position[0], position[1], position[2], still);
    // At a speed factor of 1 this is a puff every third tick in formation and every tick on the
    // move.
    smokeTimer = still ? 3.0f : 1.0f;
}

void CTheEnemyBase::keepInField()
{
    if (bouncesOffWalls && (position[0] < minX || position[0] > maxX)) {
        bool left = position[0] < minX;
        position[0] = left ? minX : maxX;
        headingNegative = !left;
        sideSpeed = left ? WALL_BOUNCE_SPEED : -WALL_BOUNCE_SPEED;
        fallDrift = left ? 1.0f : -1.0f;
        playEffect(gEnemyFallSoundToggle ? EFFECT_CONCRETE_1 : EFFECT_CONCRETE_2);
    }
    // This also ends a fall: fall keeps raising z until the body passes this edge and leaveField
    // marks it dead.
    if (position[2] > gOuterZMax)
        leaveField();
}

void CTheEnemyBase::playShotSound()
{
    playEffect(gEnemySoundToggle ? EFFECT_ENEMY_LASER_1 : EFFECT_ENEMY_LASER_2);
    gEnemySoundToggle = !gEnemySoundToggle;
}

void CTheEnemyBase::updateCommon()
{
    // Hits come before the state is read, so an enemy destroyed now already falls in this same
    // tick.
    takeHits();
    emitSmoke();
    switch (state) {
    case STATE_IN_FORMATION:
        hover();
        fire();
        break;
    case STATE_FLYING_IN:
        flyIn();
        if (firesFlyingIn())
            fire();
        break;
    case STATE_DIVING:
        dive();
        break;
    case STATE_DYING:
        fall();
        break;
    default:
        break;
    }
    keepInField();
}

// Gone past an edge: a live formation enemy comes back later by its kind.
void CTheEnemyBase::leaveField()
{
    if (dead)
        return;
    dead = true;
    // A dying enemy was taken off the live count in checkDamage and an extra was never on it, so
    // counting either here would end the formation too early.
    if (state == STATE_DYING || extra)
        return;
    releaseDive();
    gLiveEnemyCount -= 1;
    gReinforcementSpawner->enqueue(kind);
    // With no formation enemy left to shoot down, callReinforcement would not be reached, so the
    // queue is started from here.
    if (gLiveEnemyCount == 0)
        startActivity(ACT_REINFORCE, -1, 0);
}

// ---------------------------------------------------------- destruction --

void CTheEnemyBase::checkDamage()
{
    if (state == STATE_DYING)
        return;
    if (energy >= 1) {
        if (energy <= SMOKING_ENERGY)
            smoking = true;
        return;
    }

    playEffect(gEnemySoundToggle ? EFFECT_EXPLOSION_1 : EFFECT_EXPLOSION_2);
    // Counts each enemy destroyed while the beam is on, whatever destroyed it.
    if (gHero->beamActive)
        gHero->beamKills += 1;

    if (hitByCategory == CATEGORY_ENEMY && hitBy && hitBy->state == STATE_DYING && state == STATE_DIVING) {
        showBonus(BONUS_CRASH, position[0], position[1], position[2]);
        gBonusEvents += 1;
        awardAchievement(AWARD_FIVE_BONUSES);
        if (gLevelAwards[AWARD_FIVE_BONUSES])
            startActivity(ACT_AWARD_DISPLAY, -1, gTicksPerSecond);
    }

    // The old state decides what must be released, so this runs before STATE_DYING is set. A
    // fly-in also gives back its cell and column reservations. The comparison with `this` protects
    // an enemy that has since taken the cell.
    int cell = row * FORMATION_COLUMNS + column;
    if (state == STATE_DIVING) {
        releaseDive();
    } else if (state == STATE_FLYING_IN) {
        gCellReserved[cell] = false;
        gColumnReserved[column] = false;
        if (gFormationGrid[cell] == this)
            gFormationGrid[cell] = nullptr;
    } else if (state == STATE_IN_FORMATION && gFormationGrid[cell] == this) {
        gFormationGrid[cell] = nullptr;
    }

    gLevelScore += 100;
    updateHud();
    startEmitter(position[0], position[1], position[2], 1.0f);
    if (dropKind >= 0)
        dropPowerup(dropKind, position[0], position[1], position[2], lastRollPositive);

    state = STATE_DYING;
    bouncesOffWalls = true;
    playEffect(gEnemyFallSoundToggle ? EFFECT_FALL_1 : EFFECT_FALL_2);
    if (voice == 2)
        playEffect(EFFECT_ROBOT_DAMAGE_1);
    else if (voice == 6)
        playEffect(EFFECT_ROBOT_DAMAGE_2);
    gEnemyFallSoundToggle = !gEnemyFallSoundToggle;

    if (!extra) {
        // Lowered before the call, because callReinforcement reads zero as an empty formation.
        gLiveEnemyCount -= 1;
        callReinforcement();
    }
}

// The freed cell calls the next queued enemy in. Entries that can bring no
// enemy are dropped by the spawner; while nothing has come and no formation
// enemy is left, the next entries are tried, so that a queue that can still
// bring an enemy never counts as a cleared formation.
void CTheEnemyBase::callReinforcement()
{
    // Bounds the attempts by the entries queued at the start, even if some are put back: with 3
    // entries there is the first call and at most two more.
    std::size_t tries = gReinforcementQueue.size();
    bool brought = gReinforcementSpawner->spawnInto(row, column) && gReinforcementSpawner->broughtEnemy;
    while (!brought && gLiveEnemyCount == 0 && tries > 1 && !gReinforcementQueue.empty()) {
        --tries;
        brought = gReinforcementSpawner->spawnInto(row, column) && gReinforcementSpawner->broughtEnemy;
    }
    if (brought || gLiveEnemyCount != 0)
        return;
    if (!gReinforcementQueue.empty()) {
        // Enemies whose pool is momentarily empty come in later.
        startActivity(ACT_REINFORCE, -1, 0);
        return;
    }
    startAwardSweep();
    startLevelEnd();
}

void CTheEnemyBase::fall()
{
    position[0] += fallDrift * gSpeedFactor;
    float spin = spinNegative ? -gSpeedFactor : gSpeedFactor;
    node->yaw(Ogre::Degree(spin), Ogre::Node::TS_LOCAL);
    if (tumbles)
        node->pitch(Ogre::Degree(-0.7f * gSpeedFactor), Ogre::Node::TS_LOCAL);
    // Speed grows first and then moves the body: at a speed factor of 1, three ticks add 0.2, 0.4
    // and 0.6, so z has risen by 1.2.
    fallSpeed += 0.2f * gSpeedFactor;
    position[2] += fallSpeed * gSpeedFactor;
}

// ------------------------------------------------------------ level end --

void startLevelEnd()
{
    // A formation cleared while the camera still scrolls to it ends on the
    // advance's arrival: moving the scroll target now would send the camera
    // past the section and start no advance.
    if (gLevelAdvancing)
        return;
    if (isBossLevel(gLevel)) {
        startActivity(ACT_AWARD_DISPLAY, -1, 0.2f * gTicksPerSecond);
        return;
    }
    // Two section lengths towards smaller z is the same step cellDepth makes from one level to the
    // next, so the camera keeps its distance to the new formation.
    gScrollTargetZ = gCameraPos.z - 2 * gSectionLength;
    startActivity(ACT_ADVANCE, -1, 0);
}

void resetEnemyState()
{
    // Clears only the shared values; an enemy in the middle of a dive keeps its own state and
    // flags.
    gDiveActive = false;
    gDiveEnemy = nullptr;
    gFlipDiveActive = false;
    gEnemySoundToggle = false;
    gEnemyFallSoundToggle = false;
}
