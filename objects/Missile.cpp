/*
 * Flies missiles through three stages: launch, a straight run down the field, then homing on the
 * hero. launchMissile() draws one from the pool and launch() sets up its flight, while update()
 * settles contacts before move() advances the node. The scene node holds the true place;
 * `position` is a copy refreshed from it. reset() must have run before launch(), which needs the
 * node. Setting `dead` only marks the missile; deactivate() takes it off the scene and out of the
 * count.
 */
#include "objects/Missile.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Aim.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/SceneParts.h"
#include "app/ObjectPools.h"
#include "app/PoolStart.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

int gActiveMissileCount = 0;
bool gMissileSoundToggle = false;

namespace {

constexpr float MISSILE_WIDTH = 20;
// Taken off the full width and length, so the 20 wide missile collides as 15 wide, 7.5 to each
// side.
constexpr float BOX_MARGIN = 5;
constexpr float FLAT_HALF_HEIGHT = 5;
constexpr std::int32_t LAUNCH_ARMOUR = 50;
constexpr float LAUNCH_YAW = 180; // toward the near edge
constexpr float HOMING_FROM_CAMERA = 50; // homing starts this far short of the camera's depth
// A missile clears the largest launcher in a fraction of this; one that has
// not by then (it homes sideways along its launcher) is out all the same.
constexpr float LONGEST_LAUNCH_TICKS = gTicksPerSecond;
constexpr float EXPLOSION_DRIFT = 1.0f;

Ogre::Quaternion yawRotation(float degrees)
{
    return Ogre::Quaternion(Ogre::Degree(degrees), Ogre::Vector3::UNIT_Y);
}

} // namespace

CTheMissile::CTheMissile()
{
    category = CATEGORY_MISSILE;
    damage = 5;
}

void CTheMissile::reset()
{
    // The nodes are made once and kept over later resets; only the entity is replaced.
    if (!node) {
        node = gSceneManager->createSceneNode();
        meshNode = node->createChildSceneNode();
    }
    destroyEntity(entity);
    entity = gSceneManager->createEntity("missile.mesh");
    entity->setMaterialName("missile");
    drawBeforeFloor(entity);
    meshNode->attachObject(entity);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    // The offset is in unscaled mesh units, since the parent node's scale applies to it as well.
    meshNode->setPosition(0, 0, -extent.z / 2);
    scale = MISSILE_WIDTH / extent.x;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = extent[axis] * scale;
    size[0] -= BOX_MARGIN;
    size[2] -= BOX_MARGIN;
    for (int axis = 0; axis < 3; ++axis)
        halfSize[axis] = size[axis] / 2;
    // A mesh without height would give a box of no thickness, so it gets a nominal one.
    if (halfSize[1] <= 0)
        halfSize[1] = FLAT_HALF_HEIGHT;
}

void CTheMissile::launch(float x, float y, float z, CCollideableObject* from)
{
    launcher = from;
    hitBy = nullptr;
    dead = false;
    // Paired with the decrement in deactivate(); each launch needs exactly one.
    ++gActiveMissileCount;
    launching = true;
    launchTicks = 0;
    hit = true;
    straightPhase = true;
    armour = LAUNCH_ARMOUR;
    heading = launchHeading;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    yaw = LAUNCH_YAW;
    orientation = yawRotation(yaw);
    node->setOrientation(orientation);
    node->setPosition(x, y, z);
    attachToRoot(node);
}

// The launch ends once the missile's back has passed the launcher's near
// edge, or once the launcher has fallen or left play: a wreck falls away
// faster than the missile flies, and a missile still launching can neither
// be shot down nor blow up.
bool CTheMissile::launchOver() const
{
    if (!launcher || launcher->dead || launcher->state == STATE_DYING || launchTicks >= LONGEST_LAUNCH_TICKS)
        return true;
    return position[2] - halfSize[2] > launcher->position[2] + launcher->halfSize[2];
}

void CTheMissile::explode()
{
    dead = true;
    playEffect(gMissileSoundToggle ? EFFECT_EXPLOSION_1 : EFFECT_EXPLOSION_2);
    startEmitter(position[0], position[1], position[2], EXPLOSION_DRIFT);
}

void CTheMissile::update()
{
    Ogre::Vector3 at = node->getPosition();
    storePoint(position, at);
    // Contacts during the launch are dropped, or the missile would blow up on the launcher it
    // still overlaps.
    if (launching) {
        hit = false;
        launchTicks += gSpeedFactor;
        if (launchOver())
            launching = false;
    } else if (hit) {
        hit = false;
        if (hitByCategory == CATEGORY_LASER || hitByCategory == CATEGORY_MISSILE) {
            // Armour of 50 lasts five strikes of damage 1, at 10 each; another missile, with
            // damage 5, takes all 50 at once. `hitBy` must be set whenever `hit` is.
            armour -= contactDamage(*hitBy);
            if (armour <= 0) {
                explode();
                return;
            }
            gMissileSoundToggle = !gMissileSoundToggle;
        } else if (hitByCategory == CATEGORY_HERO || hitByCategory == CATEGORY_ENEMY) {
            explode();
            // A collision with an enemy already dying earns no bonus.
            if (hitByCategory == CATEGORY_ENEMY && hitBy->state != STATE_DYING)
                showBonus(BONUS_MISSILE, position[0], position[1], position[2]);
            return;
        } else {
            gMissileSoundToggle = !gMissileSoundToggle;
        }
    }
    move();
    // Leaving by the near or far end is silent, while crossing a side limit ends in an explosion.
    if (position[2] > gOuterZMax || position[2] < gOuterZMin) {
        dead = true;
    } else if (position[0] < gShotMinX || position[0] > gShotMaxX) {
        startEmitter(position[0], position[1], position[2], EXPLOSION_DRIFT);
        playEffect(EFFECT_EXPLOSION_1);
        dead = true;
    }
    if (trailToggle)
        startParticle(PARTICLE_PUFF, position[0], position[1], position[2], 1);
    trailToggle = !trailToggle;
    node->setPosition(position[0], position[1], position[2]);
}

void CTheMissile::move()
{
    if (straightPhase) {
        // The tick that ends the straight run does not move the missile; the next one aims.
        if (position[2] >= gCameraPos.z - HOMING_FROM_CAMERA) {
            straightPhase = false;
            turning = false;
            return;
        }
        node->translate(heading * gMissileSpeed * gSpeedFactor, Ogre::Node::TS_PARENT);
    } else {
        if (turning)
            turn();
        else
            aim();
        // Local minus z is the flight direction, so a yaw of 180 gives plus z, matching the
        // default launch heading.
        heading = node->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
        node->translate(heading * gMissileSpeed * gSpeedFactor, Ogre::Node::TS_PARENT);
    }
    Ogre::Vector3 at = node->getPosition();
    storePoint(position, at);
}

// Takes the yaw toward the ship, the shorter way round from the current one.
void CTheMissile::aim()
{
    yaw = wrapYaw(yaw);
    // turn() compares yaws as plain numbers, so the target must already lie on the shorter side of
    // `yaw`.
    targetYaw = shorterTurn(yawToward(position[0], position[2], gHero->position[0], gHero->position[2]), yaw);
    turning = true;
    turnTimer = gTicksPerSecond;
}

void CTheMissile::turn()
{
    // When the timer runs out or the target yaw is reached, the next tick aims afresh, so the
    // missile follows a moving ship in stages.
    if (turnTimer <= 0)
        turning = false;
    else
        turnTimer -= gSpeedFactor;
    float step = gMissileTurnRate * gSpeedFactor;
    float before = yaw;
    // Clamping prevents overshoot and makes the equality test below exact: from 180 to 170 by
    // steps of 3, the yaw goes 177, 174, 171, 170.
    if (yaw > targetYaw)
        yaw = std::max(yaw - step, targetYaw);
    else if (yaw < targetYaw)
        yaw = std::min(yaw + step, targetYaw);
    if (yaw == targetYaw)
        turning = false;
    if (yaw != before) {
        orientation = yawRotation(yaw);
        node->setOrientation(orientation);
    }
}

void CTheMissile::deactivate()
{
    --gActiveMissileCount;
    detachFromRoot(node);
}

CTheMissile* launchMissile(float x, float y, float z, CCollideableObject* launcher)
{
    return startFromPool<CTheMissile>(LIST_MISSILES,
                                      [&](CTheMissile* missile) { missile->launch(x, y, z, launcher); });
}

void resetMissileState()
{
    // A launched missile deactivated after this would take the count below zero.
    gActiveMissileCount = 0;
    gMissileSoundToggle = false;
}
