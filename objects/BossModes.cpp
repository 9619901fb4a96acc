// The modes of CTheBossBase and its weapons: the laser, missile and charge
// modes, the roll that goes with their sideways motion, the guns in
// volleys, the missile tubes, the beam pair and boss 4's turret gun.

#include "objects/Banking.h"
#include "objects/Bosses.h"
#include "app/Activity.h"
#include "app/GameTime.h"
#include "app/ObjectPools.h"
#include "app/LevelDefinition.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/SpeedSteps.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float ROLL_LIMIT = 5;   // degrees
constexpr float ROLL_STEP = 0.2f; // degrees per tick
constexpr float FIRING_HEIGHT = 100;
constexpr float VOLLEY_PAUSE = 180;
constexpr float SHOT_GAP = gTicksPerSecond / 10;

const CTheHero& ship() { return *gHero; }

void playBossShotSound()
{
    playEffect(gBossShotSoundToggle ? EFFECT_ENEMY_LASER_1 : EFFECT_ENEMY_LASER_2);
    gBossShotSoundToggle = !gBossShotSoundToggle;
}

} // namespace

// ------------------------------------------------------------------ roll --

void CTheBossBase::applyRoll()
{
    node->setOrientation(baseOrientation * Ogre::Quaternion(Ogre::Degree(roll), Ogre::Vector3::UNIT_Z));
}

void CTheBossBase::bankPositive()
{
    rollingPositive = true;
    if (bankToward(roll, ROLL_LIMIT, ROLL_STEP * gSpeedFactor))
        applyRoll();
}

void CTheBossBase::bankNegative()
{
    rollingPositive = false;
    if (bankToward(roll, -ROLL_LIMIT, ROLL_STEP * gSpeedFactor))
        applyRoll();
}

// Levels out in the direction of the motion: a roll of the other sign
// snaps to level at once.
void CTheBossBase::levelOff()
{
    if (levelToward(roll, movingLeft, ROLL_STEP * gSpeedFactor))
        applyRoll();
}

// ----------------------------------------------------------------- modes --

void CTheBossBase::strike()
{
    switch (mode) {
    case BOSS_MODE_MISSILE:
        moveMissileMode();
        break;
    case BOSS_MODE_CHARGE:
        moveChargeMode();
        break;
    case BOSS_MODE_LASER:
        moveLaserMode();
        break;
    default: // the walk-in moves nothing and fires nothing
        return;
    }
    if (position[1] < FIRING_HEIGHT)
        fire();
}

// Toward the ship; within a quarter of the body's width either way is
// right, and `randomTie` then picks one.
void CTheBossBase::chooseSweepTowardShip(bool randomTie)
{
    float reach = halfSize[0] / 2;
    if (position[0] - reach > ship().position[0])
        movingLeft = true;
    else if (position[0] + reach < ship().position[0])
        movingLeft = false;
    else if (randomTie)
        movingLeft = (std::rand() & 1) == 0;
}

// Set once the body reaches the camera's depth, cleared 270 before it.
void CTheBossBase::latchNearCamera()
{
    if (position[2] > gCameraPos.z - halfSize[2])
        nearCamera = true;
    else if (position[2] <= gCameraPos.z - 270)
        nearCamera = false;
}

// Keeps between the camera and 270 before it.
void CTheBossBase::depthBand()
{
    latchNearCamera();
    if (nearCamera)
        speedZ = std::max(speedZ - 0.5f * gSpeedFactor, -speedZMax);
    else
        speedZ = std::min(speedZ + 0.5f * gSpeedFactor, speedZMax);
}

// A sideways run in the current direction; at the patrol window's edge the
// window side flips and the direction is held for `holdTicks`.
void CTheBossBase::sweep(float speedLimit, float holdTicks)
{
    float step = accelX * gSpeedFactor;
    if (!movingLeft) {
        bankPositive();
        growCappedBefore(speedX, step, speedLimit);
        if (position[0] > windowMaxX) {
            windowLeft = true;
            sweepTimer = holdTicks;
        }
    } else {
        bankNegative();
        lowerCappedBefore(speedX, step, -speedLimit);
        if (position[0] < windowMinX) {
            windowLeft = false;
            sweepTimer = holdTicks;
        }
    }
}

void CTheBossBase::moveLaserMode()
{
    float cameraZ = gCameraPos.z;
    phaseTimer -= gSpeedFactor;
    if (phaseTimer < 0) {
        advancePhase = !advancePhase;
        extrasCalled = turnDone = false;
        if (position[2] < cameraZ - 200)
            advanceNear = true;
        else if (position[2] > cameraZ + 300 - halfSize[2])
            advanceNear = false;
        latchNearCamera();
        phaseTimer = float((std::rand() % 5 + 10) * 60);
    }

    if (advancePhase) { // in and out in depth
        levelOff();
        float step = advanceAccel * gSpeedFactor;
        if (!advanceNear) {
            lowerCappedBefore(speedZ, step, -advanceSpeedMax);
            if (position[2] < cameraZ - 220)
                advanceNear = true;
        } else {
            growCappedBefore(speedZ, step, advanceSpeedMax);
            if (position[2] > cameraZ + 250 - halfSize[2])
                advanceNear = false;
        }
    } else if (!turnDone) { // a new sweep past the ship
        turnDone = true;
        chooseSweepTowardShip(true);
    } else {
        depthBand();
        float step = accelX * gSpeedFactor;
        float shipX = ship().position[0];
        if (!movingLeft) {
            bankPositive();
            growCappedBefore(speedX, step, speedXMax);
            if (!(position[0] - halfSize[0] <= shipX && position[0] <= gFieldXMax - 100))
                turnDone = false;
        } else {
            bankNegative();
            lowerCappedBefore(speedX, step, -speedXMax);
            if (!(shipX <= position[0] + halfSize[0] && position[0] >= gFieldXMin + 100))
                turnDone = false;
        }
    }
    position[0] += speedX * gSpeedFactor;
    position[2] += speedZ * gSpeedFactor;
}

void CTheBossBase::moveMissileMode()
{
    float cameraZ = gCameraPos.z;
    if (!positioned) { // to the firing depth
        if (position[2] <= cameraZ - 150) {
            speedZ += 0.05f * gSpeedFactor;
            if (speedZ >= 0) {
                speedZ = 0;
                positioned = true;
            }
        } else {
            speedZ = std::max(speedZ - 0.5f * gSpeedFactor, -speedZMax);
        }
        position[2] += speedZ * gSpeedFactor;
        return;
    }

    if (backOffTimer > 0) {
        backOffTimer -= gSpeedFactor;
    } else {
        backingOff = true;
        if (position[2] <= ship().position[2]) {
            backingOff = false;
            backOffTimer = float((std::rand() % 5 + 3) * 60);
        } else if (position[2] > cameraZ - 250) { // it has passed the ship's line
            speedZ -= accelZ * gSpeedFactor;
            position[2] += speedZ * gSpeedFactor;
        }
        if (backingOff)
            return;
    }

    if (speedZ < 0)
        speedZ = std::min(speedZ + accelZ * gSpeedFactor, 0.0f);
    float step = accelX * gSpeedFactor;
    if (!windowLeft) {
        bankPositive();
        growCappedBefore(speedX, step, speedXMax);
        if (position[0] > windowMaxX)
            windowLeft = true;
    } else {
        bankNegative();
        lowerCappedBefore(speedX, step, -speedXMax);
        if (position[0] < windowMinX)
            windowLeft = false;
    }
    position[0] += speedX * gSpeedFactor;
    position[2] += speedZ * gSpeedFactor;
}

void CTheBossBase::moveChargeMode()
{
    float cameraZ = gCameraPos.z;
    if (!positioned) { // to the firing depth, then the charge sound
        if (position[2] <= cameraZ - 150) {
            speedZ += 0.05f * gSpeedFactor;
            if (speedZ >= 0) {
                speedZ = 0;
                positioned = true;
                playEffect(EFFECT_CHARGE);
            }
        } else {
            speedZ = std::max(speedZ - 0.1f * gSpeedFactor, -2 * speedZMax);
        }
        position[2] += speedZ * gSpeedFactor;
        return;
    }

    if (!firing) {
        depthBand();
        if (chargeStep == 3) { // the last second: a fast sweep
            sweep(3 * speedXMax, 180);
        } else {
            if (sweepTimer <= 0)
                chooseSweepTowardShip(false);
            else
                sweepTimer -= gSpeedFactor;
            sweep(speedXMax, 120);
        }
        position[0] += speedX * gSpeedFactor;
        position[2] += speedZ * gSpeedFactor;

        chargeStepTimer -= gSpeedFactor;
        if (chargeStepTimer > 0)
            return;
        chargeStep += 1;
        chargeStepTimer = 60;
        if (chargeStep <= 3) {
            stage = chargeStep - 1;
            trigger();
        } else if (chargeStep == 4) {
            chooseSweepTowardShip(false);
            firing = true;
            stage = 0;
            trigger();
            stopEffect(EFFECT_CHARGE);
            fireBeam();
            beamTimer = 90;
        }
        return;
    }

    sweep(2 * speedXMax, 120); // the direction holds while the beam is on
    position[0] += speedX * gSpeedFactor;
    keepBeamOnBoss();
    if (beamTimer > 0)
        beamTimer -= gSpeedFactor;
    else
        chargeDone = true;
}

void CTheBossBase::keepBeamOnBoss()
{
    if (!beamOn)
        return;
    float z = gBeamLength / 2 + position[2] + beamOffsets[0][1];
    auto place = [this, z](CTheLaser* half, float x, float y) {
        // Only a half still alive and still this beam's.
        if (!half || half->dead || !half->isBeam || half->ownerBoss != this)
            return;
        half->moveTo(x, y, z);
    };
    place(beamFirst, position[0] + beamOffsets[0][0], position[1] - roll / 3);
    place(beamSecond, position[0] + beamOffsets[1][0], position[1] + roll / 3);
    if (beamLight && !beamLight->finished) {
        beamLightPos[0] = position[0] + beamOffsets[0][0];
        if (beamLight->node)
            beamLight->node->setPosition(beamLightPos[0], beamLightPos[1], beamLightPos[2]);
    }
}

// --------------------------------------------------------------- weapons --

bool CTheBossBase::shipInGunRange() const
{
    float ahead = ship().position[2] - position[2];
    float side = std::fabs(ship().position[0] - position[0]);
    return ahead >= 100 && ahead < 600 && side < (narrowAim ? 70.0f : 150.0f);
}

bool CTheBossBase::shipAhead() const { return ship().position[2] > position[2]; }

// A gun fires on the tick its timer runs out, when the ship is in range;
// otherwise it waits and tests again every tick.
void CTheBossBase::fireGuns()
{
    for (int gun = 0; gun < gunCount; ++gun) {
        if (!gunEnabled[gun])
            continue;
        if (gunTimers[gun] > 0)
            gunTimers[gun] -= gSpeedFactor;
        if (gunTimers[gun] > 0 || !shipInGunRange())
            continue;
        playBossShotSound();
        startLaser(laserKind, position[0] + gunOffsets[gun][0], position[1] + roll / 3,
                   position[2] + size[2] / 2 + gunOffsets[gun][1], false);
        countVolley(gun);
    }
}

void CTheBossBase::countVolley(int gun)
{
    volleyShots[gun] += 1;
    if (volleyShots[gun] >= gShotsPerVolley) {
        volleyShots[gun] = 0;
        gunTimers[gun] = VOLLEY_PAUSE + gunDelays[gun];
    } else {
        gunTimers[gun] = SHOT_GAP;
    }
}

bool CTheBossBase::fireMissiles()
{
    missileLaunched = false;
    for (int tube = 0; tube < tubeCount; ++tube) {
        if (tubeTimers[tube] > 0)
            tubeTimers[tube] -= gSpeedFactor;
        if (tubeTimers[tube] > 0 || !shipAhead())
            continue;
        if (launchMissile(position[0] + tubeOffsets[tube][0], position[1], position[2] + tubeOffsets[tube][1], this)) {
            playEffect(EFFECT_MISSILE);
            missileLaunched = true;
        }
        tubeTimers[tube] = tubeDelays[tube] + 60;
    }
    return missileLaunched;
}

void CTheBossBase::fireBeam()
{
    playEffect(EFFECT_POWER_LASER);
    gBossShotSoundToggle = !gBossShotSoundToggle;
    startActivity(ACT_CAMERA_SHAKE, -1, 0);

    // The halves register themselves; one that finds no free laser leaves
    // its pointer empty rather than naming an old shot.
    beamFirst = beamSecond = nullptr;
    beamLight = nullptr;
    float z = position[2] + size[2] / 2;
    startLaser(LASER_ENEMY_BEAM, position[0] + beamOffsets[0][0], position[1] + roll / 3, z + beamOffsets[0][1], true,
               Ogre::Quaternion::ZERO, Ogre::Vector3::ZERO, this, true);
    startLaser(LASER_ENEMY_BEAM, position[0] + beamOffsets[1][0], position[1] - roll / 3, z + beamOffsets[1][1], false,
               Ogre::Quaternion::ZERO, Ogre::Vector3::ZERO, this, true);

    beamLightPos[0] = position[0] + beamOffsets[0][0];
    beamLightPos[1] = 350;
    beamLightPos[2] = gCameraPos.z;
    beamLight = startLight(beamLightPos[0], beamLightPos[1], beamLightPos[2], gFlashRange, gFlashSpeed / 4, LIGHT_WHITE);
    beamOn = true;
}

// Boss 4's turret: two muzzles, one sound for the pair, shots along the
// turret's heading; no range test.
void CTheBossBase::fireTurret()
{
    if (gunTimers[0] > 0)
        gunTimers[0] -= gSpeedFactor;
    if (gunTimers[0] > 0)
        return;
    playBossShotSound();
    const Ogre::Quaternion turret = turretNode ? turretNode->getOrientation() : Ogre::Quaternion::IDENTITY;
    const Ogre::Vector3 heading =
        (Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::NEGATIVE_UNIT_Y) * turret) * Ogre::Vector3::NEGATIVE_UNIT_Z;
    const Ogre::Vector3 centre(position[0], position[1], position[2]);
    for (const float* muzzle : muzzleOffsets) {
        Ogre::Vector3 at = centre + turret * Ogre::Vector3(muzzle[0], muzzle[1], muzzle[2]);
        startLaser(laserKind, at.x, at.y + roll / 3, at.z, false, turret, heading);
    }
    countVolley(0);
}
