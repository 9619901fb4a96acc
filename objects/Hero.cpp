/*
 * Flies the player's ship. Each tick copies the node's position, settles a recorded contact,
 * trails smoke when damaged, steers the copy, writes it back unless a script flies the ship, and
 * fires last so that shots leave from the steered position. Beam halves are shared with the laser
 * code: they register in leftBeam and rightBeam when started, and hand the gun back when the beam
 * ends. Call reset before placeAt, because the side limits come from the size it measures.
 */
#include "objects/Hero.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/Awards.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Banking.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Laser.h"
#include "objects/SceneParts.h"
#include "resources/ProfileStore.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

bool gHeroScripted = false;

namespace {

constexpr float HERO_WIDTH = 50;
constexpr float BANK_LIMIT = 25;
constexpr float BANK_RATE = 5; // degrees per tick
constexpr int SMOKING_ENERGY = 50;
constexpr float SMOKE_TICKS = 3;
constexpr int BODY_CONTACT_DAMAGE = 50;
constexpr float EXPLOSION_DRIFT = 1.7f;
constexpr float GAME_OVER_DELAY_SECONDS = 2;
constexpr float GUN_AHEAD = 10;       // shots leave this far in front of the ship
constexpr float BEAM_GAP = 25;        // between the ship's centre and its beam
constexpr float BEAM_LIGHT_HEIGHT = 350;

// A diagonal code passes one sideways test and one depth test, so steer can move the ship along
// both axes in the same tick.
bool steersLeft(int code)
{
    return code == STEER_LEFT || code == STEER_LEFT_FORWARD || code == STEER_LEFT_BACK;
}

bool steersRight(int code)
{
    return code == STEER_RIGHT || code == STEER_RIGHT_FORWARD || code == STEER_RIGHT_BACK;
}

bool steersForward(int code)
{
    return code == STEER_FORWARD || code == STEER_LEFT_FORWARD || code == STEER_RIGHT_FORWARD;
}

bool steersBack(int code)
{
    return code == STEER_BACK || code == STEER_LEFT_BACK || code == STEER_RIGHT_BACK;
}

// The energy a contact costs. A missile still leaving its launcher and a
// wreck (an enemy or boss destroyed and falling away) harm nothing: both
// stay on the ship for many ticks, and each tick would cost it again.
int contactCost(const CCollideableObject& partner, int category)
{
    switch (category) {
    case CATEGORY_LASER:
        return partner.kind == SHOT_OF_ENEMY ? contactDamage(partner) : 0;
    case CATEGORY_MISSILE:
        return partner.launching ? 0 : contactDamage(partner);
    case CATEGORY_ENEMY:
        return partner.state == STATE_DYING ? 0 : BODY_CONTACT_DAMAGE;
    default:
        return 0;
    }
}

} // namespace

CTheHero::CTheHero()
{
    category = CATEGORY_HERO;
}

void CTheHero::reset()
{
    smokeTimer = 0;
    fireCooldown = 0;
    unharmed = true;
    destroyEntity(entity);
    entity = gSceneManager->createEntity("hero.mesh");
    entity->setMaterialName("hero");
    drawBeforeFloor(entity);
    if (!node)
        node = gSceneManager->createSceneNode("hero node");
    node->attachObject(entity);
    // The node outlives the entity and keeps its scale, so measuring once is enough. It also
    // catches baseOrientation before any roll has been applied to the node.
    if (sized)
        return;
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    scale = HERO_WIDTH / extent.x;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis) {
        size[axis] = extent[axis] * scale;
        halfSize[axis] = size[axis] / 2;
    }
    // With the width scaled to 50, each gun sits about 11.1 from the centre.
    gunOffset = size[0] / 4.5f;
    baseOrientation = node->getOrientation();
    sized = true;
}

void CTheHero::update()
{
    Ogre::Vector3 at = node->getPosition();
    storePoint(position, at);
    if (hit)
        takeHit();
    smoke();
    steer();
    if (!gHeroScripted)
        node->setPosition(position[0], position[1], position[2]);
    fire();
}

void CTheHero::takeHit()
{
    // Cleared first, so that one recorded contact is charged once.
    hit = false;
    int cost = hitBy ? contactCost(*hitBy, hitByCategory) : 0;
    if (cost == 0)
        return;
    // An invulnerable ship keeps its energy, but the tests below still run on it. Otherwise a body
    // contact takes 100 down to 50, which starts the smoke, and a second one reaches 0 and costs a
    // life.
    if (!invulnerable) {
        energy -= cost;
        unharmed = false;
    }
    if (energy <= 0)
        loseLife();
    else if (energy <= SMOKING_ENERGY && !smoking)
        smoking = true;
}

void CTheHero::loseLife()
{
    playEffect(soundToggle ? EFFECT_EXPLOSION_1 : EFFECT_EXPLOSION_2);
    startActivity(ACT_HERO_BLINK, -1, 0);
    // The loss is booked in the level's delta and the profile's count stays as it is, so the two
    // must be added. With 3 lives in the profile and a delta going from -2 to -3, the sum is 0 and
    // the game ends.
    gLevelLivesDelta -= 1;
    gLostLife = true;
    startEmitter(position[0], position[1], position[2], EXPLOSION_DRIFT);
    updateHud();
    // A damaged count below zero ends the game as well, rather than
    // letting the ship fly on without lives.
    if (gProfileStore->current.lives + gLevelLivesDelta <= 0) {
        dead = true;
        startActivity(ACT_GAME_OVER, -1, GAME_OVER_DELAY_SECONDS * gTicksPerSecond);
    } else {
        returnHome(gHeroNode);
        startActivity(ACT_HERO_REENTRY, -1, 0);
    }
}

void CTheHero::smoke()
{
    if (!smoking)
        return;
    // The tick that emits does not count down. At a speed factor of 1 the timer goes 3, 2, 1, 0
    // and the next puff comes on the fourth tick after the last.
    if (smokeTimer <= 0) {
        emitTrailSmoke(position[0], position[1], position[2], state == STEER_NONE);
        smokeTimer = SMOKE_TICKS;
    } else {
        smokeTimer -= gSpeedFactor;
    }
}

void CTheHero::steer()
{
    float step = speed * gSpeedFactor;
    if (steersLeft(state)) {
        position[0] = std::max(position[0] - step, minX);
        bankLeft();
    } else if (steersRight(state)) {
        position[0] = std::min(position[0] + step, maxX);
        bankRight();
    }
    if (steersForward(state))
        position[2] -= step;
    else if (steersBack(state))
        position[2] += step;
    // The ship levels out only with no steering at all; flying straight forward or back keeps the
    // bank it has.
    if (state == STEER_NONE && levelToward(roll, roll < 0, BANK_RATE * gSpeedFactor))
        applyRoll();
    // A script may hold the ship beyond the near limit, so that limit is skipped for it; the far
    // limit holds in either case.
    if (!gHeroScripted)
        position[2] = std::min(position[2], gFieldZMax);
    position[2] = std::max(position[2], gFieldZMin);
}

void CTheHero::bankLeft()
{
    if (bankToward(roll, BANK_LIMIT, BANK_RATE * gSpeedFactor))
        applyRoll();
}

void CTheHero::bankRight()
{
    if (bankToward(roll, -BANK_LIMIT, BANK_RATE * gSpeedFactor))
        applyRoll();
}

void CTheHero::applyRoll()
{
    node->setOrientation(baseOrientation * Ogre::Quaternion(Ogre::Degree(roll), Ogre::Vector3::UNIT_Z));
}

void CTheHero::fire()
{
    // A running beam follows the ship whether or not fire is held, and no second one can start
    // before it ends. Ordinary shots wait for beamActive to clear too, even if the gun has changed
    // meanwhile.
    if (laserKind == LASER_POWER_BEAM && beamActive) {
        keepBeamOnGuns();
    } else if (fireHeld && laserKind == LASER_POWER_BEAM) {
        startBeam();
    } else if (fireHeld && !beamActive) {
        // The cooldown runs on the tick of the shot too, so that pairs
        // leave exactly fireInterval apart.
        if (fireCooldown <= 0) {
            playEffect(soundToggle ? EFFECT_HERO_LASER_1 : EFFECT_HERO_LASER_2);
            soundToggle = !soundToggle;
            firePair(laserKind);
            // If the interval came to 6 ticks at a speed factor of 1, the cooldown would be 5
            // after this tick and 0 after the fifth one following, so the next pair would leave on
            // the sixth.
            fireCooldown = fireInterval * gTicksPerSecond;
        }
        fireCooldown -= gSpeedFactor;
    }
}

void CTheHero::firePair(int kind)
{
    // Shots start at the ship's front edge plus the gap. The guns follow the bank: at a roll of 25
    // the left one is about 8.3 lower and the right one as much higher.
    float z = position[2] - size[2] * 0.5f - GUN_AHEAD;
    startLaser(kind, position[0] - gunOffset, position[1] - roll / 3, z, true);
    startLaser(kind, position[0] + gunOffset, position[1] + roll / 3, z, false);
}

void CTheHero::startBeam()
{
    beamActive = true;
    beamKills = 0;
    playEffect(EFFECT_POWER_LASER);
    startActivity(ACT_CAMERA_SHAKE, -1, 0);
    // The halves register themselves; a half the pool could not give stays
    // empty rather than pointing at a shot from before.
    leftBeam = rightBeam = nullptr;
    firePair(LASER_POWER_BEAM);
    if (!leftBeam) {
        // Only the first half fades and ends a beam: without it the gun
        // comes back at once.
        laserKind = savedLaserKind;
        beamActive = false;
    }
    beamLightPos[0] = position[0];
    beamLightPos[1] = BEAM_LIGHT_HEIGHT;
    beamLightPos[2] = gCameraPos.z;
    // The flash begins at gFlashRange, so it has just the overshoot left to grow. The result may
    // be null, which keepBeamOnGuns allows for.
    beamLight = startLight(beamLightPos[0], beamLightPos[1], beamLightPos[2], gFlashRange,
                           gFlashSpeed * 0.5f, LIGHT_WHITE);
}

void CTheHero::keepBeamOnGuns()
{
    // This is the beam's centre. At a length of 800 it lies 425 ahead of the ship, so the near end
    // stays 25 from the ship's centre.
    float z = position[2] - gBeamLength * 0.5f - BEAM_GAP;
    if (leftBeam)
        leftBeam->moveTo(position[0] - gunOffset, position[1] - roll / 3, z);
    if (rightBeam)
        rightBeam->moveTo(position[0] + gunOffset, position[1] + roll / 3, z);
    beamLightPos[0] = position[0];
    if (beamLight)
        beamLight->node->setPosition(beamLightPos[0], beamLightPos[1], beamLightPos[2]);
}

void CTheHero::deactivate() { detachFromRoot(node); }

void CTheHero::rearm(bool keepEnergy)
{
    hit = false;
    invulnerable = false;
    if (gRapidFireActive)
        gRapidFireCancel = true;
    // Both kinds are set together, or a beam ending later would bring back the gun from before.
    savedLaserKind = laserKind = LASER_PLAIN;
    beamActive = false;
    fireInterval = HERO_FIRE_INTERVAL;
    fireHeld = false;
    smoking = false;
    state = STEER_NONE;
    if (keepEnergy) {
        energy = gProfileStore->current.energy;
        smoking = energy <= 50;
    } else {
        energy = 100;
    }
}

void CTheHero::placeAt(const Ogre::Vector3& where)
{
    hit = false;
    dead = false;
    gHeroScripted = false;
    // Half the ship's width is taken off each side, so the hull and not just its centre stays
    // inside the field.
    minX = gFieldXMin + halfSize[0];
    maxX = gFieldXMax - halfSize[0];
    // Level 1 starts with full energy; other levels carry on with the energy stored in the
    // profile, smoking at once if it is 50 or less.
    rearm(gLevel != 1);
    node->setOrientation(baseOrientation);
    roll = 0;
    node->setVisible(true, true);
    node->setPosition(where);
    storePoint(position, where);
    attachToRoot(node);
}
