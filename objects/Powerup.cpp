/*
 * Runs the power-ups that drift and fall down the play field, and the barrier that holds off enemy
 * shots. dropPowerup takes an object from its pool and drop places it in the scene; update then
 * moves it each tick and, when the hero is what hit it, applies its effect to the hero, the score,
 * the lives or an activity. In both classes reset has to come first, since it builds the node and
 * entity that the other methods use. Both mark their own end by setting dead in update, while
 * deactivate takes the node out of the scene.
 */
#include "objects/Powerup.h"
#include "app/Activity.h"
#include "app/Awards.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PoolStart.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Explosion.h"
#include "objects/FadeMaterials.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/SceneParts.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>

// drop looks up the material here by kind, so the order of the names must match the kinds'
// numbers.
const char* const gPowerupMaterials[POWERUP_KINDS] = {
    "p_laser", "p_wide_laser", "p_1000", "p_rapid_fire",
    "p_first_aid", "p_power_laser", "p_shield", "p_extra_life",
};

namespace {

constexpr float POWERUP_WIDTH = 40;
constexpr float POWERUP_BOX_MARGIN = 10;
constexpr float FLAT_HALF_HEIGHT = 5;
constexpr float FALL_ACCEL = 0.1f;
constexpr int PICKUP_POINTS = 100;
constexpr int POINTS_POWERUP_BONUS = 1000; // on top of the pick-up's own points
constexpr int FULL_ENERGY = 100;

constexpr float SHIELD_WIDTH = 800;
constexpr float SHIELD_HALF_DEPTH = 20;
constexpr float SHIELD_TILT = -25;
constexpr float SHIELD_HEIGHT = 50;
constexpr float SHIELD_FROM_FIELD_EDGE = 500; // depth from gFieldZMin
constexpr float SHIELD_FADE_RATE = 0.01f;
constexpr float SHIELD_LIGHT_RATE = 6;
constexpr float SHIELD_LIGHT_RANGE = 600;

} // namespace

CThePowerup::CThePowerup()
{
    category = CATEGORY_POWERUP;
    // The integer division comes before the addition, which gives whole speeds from 4 to 7: a
    // remainder of 27 gives 2, so the speed is 6.
    driftSpeed = float(std::rand() % 40 / 10 + 4);
    bounceSound = std::rand() % 2 == 1;
}

void CThePowerup::reset()
{
    if (!node)
        node = gSceneManager->createSceneNode();
    // The node is kept from one reset to the next but the entity is made anew, so the old one has
    // to go first or the node would carry both.
    destroyEntity(entity);
    entity = gSceneManager->createEntity("Rect11_XZ");
    node->attachObject(entity);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    scale = POWERUP_WIDTH / extent.x;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = extent[axis] * scale;
    // The box is narrower than the picture: 40 units wide on x less the margin of 10 leaves 30, a
    // half size of 15.
    size[0] -= POWERUP_BOX_MARGIN;
    size[2] -= POWERUP_BOX_MARGIN;
    for (int axis = 0; axis < 3; ++axis)
        halfSize[axis] = size[axis] / 2;
    // A flat mesh measures no height, so its box gets a half height of 5 to have some thickness;
    // size[1] stays as measured.
    if (halfSize[1] <= 0)
        halfSize[1] = FLAT_HALF_HEIGHT;
}

void CThePowerup::drop(int powerupKind, float x, float, float z, bool leftward)
{
    // A reused object still holds the state of its last fall, so its flags, position and fall
    // speed start afresh, while driftSpeed and bounceSound stay as the constructor drew them. The
    // height passed in is not used: power-ups move at gPlayHeight.
    hit = dead = false;
    kind = powerupKind;
    movingLeft = leftward;
    entity->setMaterialName(gPowerupMaterials[kind]);
    ++gPowerupsReleased;
    if (kind == POWERUP_POINTS)
        ++gBonusDrops;
    position[0] = x;
    position[1] = gPlayHeight;
    position[2] = z;
    fallSpeed = 0;
    node->setPosition(x, gPlayHeight, z);
    attachToRoot(node);
}

void CThePowerup::takeEffect()
{
    int points = PICKUP_POINTS;
    switch (kind) {
    case POWERUP_LASER:
    case POWERUP_WIDE_LASER: {
        int gun = kind == POWERUP_LASER ? LASER_PLAIN : LASER_WIDE;
        gHero->savedLaserKind = gun;
        // While the beam is active only the saved kind changes, so the pick-up does not cut the
        // beam short.
        if (!gHero->beamActive)
            gHero->laserKind = gun;
        break;
    }
    case POWERUP_POINTS:
        ++gBonusPickups;
        points += POINTS_POWERUP_BONUS;
        break;
    case POWERUP_RAPID_FIRE:
        startActivity(ACT_RAPID_FIRE, -1, 0);
        break;
    case POWERUP_FIRST_AID:
        gHero->smoking = false;
        gHero->energy = FULL_ENERGY;
        break;
    case POWERUP_POWER_LASER:
        gHero->laserKind = LASER_POWER_BEAM;
        // savedLaserKind is left alone, so the gun held before the beam stays on record.
        gHero->beamActive = false;
        break;
    case POWERUP_SHIELD:
        startActivity(ACT_SHIELD, -1, 0);
        break;
    case POWERUP_EXTRA_LIFE:
        ++gLevelLivesDelta;
        break;
    default:
        break;
    }
    gLevelScore += points;
    playEffect(kind == POWERUP_EXTRA_LIFE ? EFFECT_EXTRA_LIFE : EFFECT_POWERUP);
    updateHud();
}

void CThePowerup::update()
{
    Ogre::Vector3 at = node->getPosition();
    storePoint(position, at);
    if (hit) {
        // A hit by anything but the hero is forgotten when the flag is cleared below.
        if (hitByCategory == CATEGORY_HERO) {
            dead = true;
            ++gPowerupsCollected;
            takeEffect();
        }
        hit = false;
    }
    position[0] += (movingLeft ? -driftSpeed : driftSpeed) * gSpeedFactor;
    if (position[0] < gPowerupMinX || position[0] > gPowerupMaxX) {
        // The side is read before the clamp removes the overshoot. On the limit itself the strict
        // tests above no longer match, so one bounce plays one sound.
        movingLeft = position[0] > gPowerupMaxX;
        position[0] = std::clamp(position[0], gPowerupMinX, gPowerupMaxX);
        playEffect(bounceSound ? EFFECT_CONCRETE_1 : EFFECT_CONCRETE_2);
    }
    // The old speed is used before it grows: at a speed factor of 1 the first three ticks move it
    // by 0, 0.1 and 0.2.
    position[2] += fallSpeed * gSpeedFactor;
    fallSpeed += FALL_ACCEL * gSpeedFactor;
    if (position[2] > gOuterZMax)
        dead = true;
    node->setPosition(position[0], position[1], position[2]);
}

void CThePowerup::deactivate()
{
    detachFromRoot(node);
}

CThePowerup* dropPowerup(int powerupKind, float x, float y, float z, bool movingLeft)
{
    return startFromPool<CThePowerup>(LIST_POWERUPS, [&](CThePowerup* powerup) {
        powerup->drop(powerupKind, x, y, z, movingLeft);
    });
}

CTheShield::CTheShield()
{
    category = CATEGORY_SHIELD;
}

void CTheShield::reset()
{
    if (!materials[0]) {
        materials[0] = materialOrStandIn("shield1");
        materials[1] = materialOrStandIn("shield2");
    }
    destroyEntity(entity);
    entity = gSceneManager->createEntity("shield.mesh");
    entity->setMaterial(materials[0]);
    flickerState = true;
    if (!node)
        node = gSceneManager->createSceneNode("hero shield node");
    node->attachObject(entity);
    // Done once because the node outlives the entity: pitch adds to the present orientation, so a
    // repeat would tilt the barrier by another 25 degrees, and the light is attached already.
    if (!sized) {
        Ogre::Vector3 extent = entity->getBoundingBox().getSize();
        float s = SHIELD_WIDTH / extent.x;
        node->setScale(s, s, s);
        for (int axis = 0; axis < 3; ++axis)
            size[axis] = extent[axis] * s;
        halfSize[0] = size[0] / 2;
        halfSize[1] = size[1] / 2;
        halfSize[2] = SHIELD_HALF_DEPTH;
        node->pitch(Ogre::Degree(SHIELD_TILT));
        shieldUnits[0] = fadeUnitOf(materials[0]);
        shieldUnits[1] = fadeUnitOf(materials[1]);
        shieldLight = gSceneManager->createLight();
        shieldLight->setType(Ogre::Light::LT_POINT);
        node->attachObject(shieldLight);
        shieldLight->setDiffuseColour(0, 1, 1);
        shieldLight->setSpecularColour(0, 1, 1);
        sized = true;
    }
    shieldLight->setVisible(false);
}

void CTheShield::activate()
{
    fadingOut = hit = dead = false;
    shieldLight->setVisible(true);
    lightRange = 0;
    fadingIn = true;
    alpha = 0;
    applyFade();
    node->setPosition(gCorridorWidth * 0.5f, SHIELD_HEIGHT, gFieldZMin + SHIELD_FROM_FIELD_EDGE);
    const Ogre::Vector3& at = node->getPosition();
    storePoint(position, at);
    // Has to be read before attachToRoot gives the node a parent. A barrier still up is not moved
    // into the active list a second time.
    bool entering = !node->getParent();
    attachToRoot(node);
    if (entering)
        gActiveCollideables->moveIn(gShieldNode);
    playEffect(EFFECT_SHIELD_ON);
}

void CTheShield::applyFade()
{
    setFadeAlpha(shieldUnits[0], alpha);
    setFadeAlpha(shieldUnits[1], alpha);
    shieldLight->setAttenuation(lightRange, 1, gLightAttenuationLinear, gLightAttenuationQuadratic);
}

void CTheShield::update()
{
    if (hit) {
        // Only enemy shots are stopped and used up here; other hits have no effect on the barrier.
        if (hitByCategory == CATEGORY_LASER && hitBy->kind == SHOT_OF_ENEMY) {
            emitSparks(0, hitBy->position[0], hitBy->position[1], hitBy->position[2]);
            hitBy->dead = true;
            playEffect(gLaserHitToggle ? EFFECT_SHOCK_1 : EFFECT_SHOCK_2);
        }
        hit = false;
    }
    // The timer is redrawn from 1 to 10 at each swap. At a speed factor of 1, a draw of 3 counts
    // down over three ticks and the fourth swaps the material.
    if (flickerTimer <= 0) {
        flickerState = !flickerState;
        entity->setMaterial(materials[flickerState ? 0 : 1]);
        flickerTimer = float(1 + std::rand() % 10);
    } else {
        flickerTimer -= gSpeedFactor;
    }
    if (fadingIn) {
        // Both ramps take the same time: at a speed factor of 1, about 100 steps of 0.01 bring
        // alpha to 1 while 100 steps of 6 bring the light to 600.
        alpha += SHIELD_FADE_RATE * gSpeedFactor;
        lightRange = std::min(lightRange + SHIELD_LIGHT_RATE * gSpeedFactor, SHIELD_LIGHT_RANGE);
        if (alpha >= 1) {
            alpha = 1;
            lightRange = SHIELD_LIGHT_RANGE;
            fadingIn = false;
        }
        applyFade();
    } else if (fadingOut) {
        // Reached only when no fade-in is running, so a fade-out requested during one waits for
        // its end. The barrier is dead only once it is fully faded.
        alpha -= SHIELD_FADE_RATE * gSpeedFactor;
        lightRange = std::max(lightRange - SHIELD_LIGHT_RATE * gSpeedFactor, 0.0f);
        if (alpha <= 0) {
            alpha = 0;
            lightRange = 0;
            shieldLight->setVisible(false);
            fadingOut = false;
            dead = true;
        }
        applyFade();
    }
}

void CTheShield::deactivate()
{
    // Also covers a barrier taken down before its fade-out has finished.
    shieldLight->setVisible(false);
    detachFromRoot(node);
}
