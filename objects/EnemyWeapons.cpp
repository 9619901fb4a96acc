// The weapons of CTheEnemyBase and the gates that let them fire: twin
// lasers, missiles, aimed shots from turning guns and the charged beam.

#include "objects/Enemies.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/ObjectPools.h"
#include "app/LevelDefinition.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Aim.h"
#include "objects/ExtraEnemies.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"

#include <OgreSceneNode.h>

#include <cmath>

namespace {

// Added to the enemy's z, this must exceed the ship's z, so an enemy at z 100 reaches a ship at z
// 650 (700 > 650) but not one at z 700.
constexpr float SIGHT_DEPTH = 600;
constexpr float SIGHT_WIDTH = 70;
constexpr float NARROW_SIGHT_WIDTH = 20;
constexpr float WIDE_SIGHT_WIDTH = 300;
constexpr float BEAM_WIDTH = 150;
constexpr float DIVER_CLEARANCE = 70;
constexpr float EXTRA_CLEARANCE = 80;
constexpr float AIM_TURN_TICKS = gTicksPerSecond / 5;
constexpr float FRONT_MIN = 135, FRONT_MAX = 225; // degrees of yaw around straight at the ship

// The depth test has one side only: a ship whose z is below the enemy's passes it too, and then
// only the sideways distance decides. Both comparisons are strict, so a ship exactly at the limit
// is out of sight.
bool shipWithin(const CTheEnemyBase& enemy, float halfWidth)
{
    return enemy.position[2] + SIGHT_DEPTH > gHero->position[2]
           && std::fabs(gHero->position[0] - enemy.position[0]) < halfWidth;
}

} // namespace

bool CTheEnemyBase::lineOfFireClear() const
{
    // A formation enemy looks down its own column through the rows with higher numbers, and one
    // occupied cell there blocks the shot. After that the diver counts, by sideways distance
    // alone, however far ahead or behind it is.
    if (!extra) {
        for (int ahead = row + 1; ahead < FORMATION_ROWS; ++ahead)
            if (gFormationGrid[ahead * FORMATION_COLUMNS + column])
                return false;
        if (gDiveEnemy && gDiveEnemy != this)
            return std::fabs(gDiveEnemy->position[0] - position[0]) > DIVER_CLEARANCE;
        return true;
    }
    // With at most one extra alive there is no companion to hit, so the walk over the slots is
    // skipped.
    if (gExtraAlive <= 1)
        return true;
    for (CTheEnemyBase* other : gExtraSlots)
        if (other && other != this && std::fabs(other->position[0] - position[0]) <= EXTRA_CLEARANCE)
            return false;
    return true;
}

bool CTheEnemyBase::heroInSights() const
{
    return shipWithin(*this, narrowSights ? NARROW_SIGHT_WIDTH : SIGHT_WIDTH);
}

bool CTheEnemyBase::heroInWideSights() const { return shipWithin(*this, WIDE_SIGHT_WIDTH); }

bool CTheEnemyBase::beamInRange() const
{
    // While the level advances, a placed enemy holds its beam until the camera's z is no more than
    // 100 above the scroll target. With the target at 500, a camera at 650 still blocks it and one
    // at 590 does not.
    if (placed && gLevelAdvancing && gCameraPos.z - gScrollTargetZ > 100)
        return false;
    return shipWithin(*this, BEAM_WIDTH);
}

bool CTheEnemyBase::canLaunchMissile() const { return !gLevelAdvancing && !gHero->invulnerable; }

// The turning guns aim only when nothing of the formation stands in front.
bool CTheEnemyBase::hasClearView() const
{
    // Row 3 counts as the front row here. A diver, or one of the last two enemies, may aim from
    // any row.
    if (state == STATE_DIVING || gLiveEnemyCount <= 2 || row == 3)
        return true;
    if (row != 2)
        return false;
    // Row 2 checks the cell in front and its two neighbours, leaving out columns off the grid:
    // column 0 looks at cells 0 and 1 only. A neighbour still flying in does not block the view.
    for (int near = column - 1; near <= column + 1; ++near) {
        if (near < 0 || near >= FORMATION_COLUMNS)
            continue;
        const CTheEnemyBase* front = gFormationGrid[3 * FORMATION_COLUMNS + near];
        if (front && front->state != STATE_FLYING_IN)
            return false;
    }
    return true;
}

// Sets the pause after each shot: a tenth of a second within a volley, the long delay once it is
// complete. With gShotsPerVolley at 3, two short pauses are followed by one long one, which is
// halved for extras.
void CTheEnemyBase::countVolley()
{
    volleyCount += 1;
    if (volleyCount >= gShotsPerVolley) {
        volleyCount = 0;
        shotTimer = extra ? gShotDelayBound / 2 : gShotDelayBound;
    } else {
        shotTimer = gTicksPerSecond / 10;
    }
}

void CTheEnemyBase::fireTwinLasers()
{
    if (shotTimer > 0) {
        shotTimer -= gSpeedFactor;
        return;
    }
    // A failed gate leaves the spent timer alone, so the shot goes off on the first tick that both
    // gates pass.
    if (!lineOfFireClear() || !heroInSights())
        return;
    playShotSound();
    float z = position[2] + size[2] / 2 + 15;
    // The bank moves the two muzzles in opposite directions to follow the tilted body: a bank of
    // 30 puts one 10 up and the other 10 down.
    startLaser(laserKind, position[0] - gunOffset, position[1] + bank / 3, z, false);
    startLaser(laserKind, position[0] + gunOffset, position[1] - bank / 3, z, false);
    countVolley();
}

bool CTheEnemyBase::fireMissiles(bool single)
{
    if (!canLaunchMissile())
        return false;
    missileLaunched = false;
    if (state == STATE_DIVING || !lineOfFireClear())
        return false;
    if (launchMissile(position[0] - missileOffset, position[1], position[2], this)) {
        playEffect(EFFECT_MISSILE);
        missileLaunched = true;
    }
    // The second launch is tried even when the first one failed, and either success makes the
    // result true.
    if (!single && launchMissile(position[0] + missileOffset, position[1], position[2], this))
        missileLaunched = true;
    return missileLaunched;
}

// Works in two phases: a call with no turn under way only picks a target yaw, and later calls step
// towards it. The target stays fixed until it is reached or a fifth of a second runs out, then the
// next call aims afresh.
void CTheEnemyBase::aimTurn(Ogre::SceneNode* turned, float degreesPerTick, bool frontOnly)
{
    if (!turning) {
        aimYaw = wrapYaw(aimYaw);
        float target =
            shorterTurn(yawToward(position[0], position[2], gHero->position[0], gHero->position[2]), aimYaw);
        // With frontOnly, a target outside 135 to 225 degrees is replaced by straight ahead: 120
        // becomes 180, while 150 is kept.
        aimYawTarget = frontOnly && (target < FRONT_MIN || target > FRONT_MAX) ? 180.0f : target;
        turnTime = AIM_TURN_TICKS;
        turning = true;
        return;
    }
    turnTime -= gSpeedFactor;
    if (turnTime <= 0)
        turning = false;
    if (aimYaw == aimYawTarget)
        return;
    float step = degreesPerTick * gSpeedFactor;
    // The clamps land exactly on the target, which is what makes the equality tests around them
    // reliable.
    if (aimYaw < aimYawTarget)
        aimYaw = std::min(aimYaw + step, aimYawTarget);
    else
        aimYaw = std::max(aimYaw - step, aimYawTarget);
    if (aimYaw == aimYawTarget)
        turning = false;
    turned->setOrientation(Ogre::Quaternion(Ogre::Degree(aimYaw), Ogre::Vector3::UNIT_Y));
}

void CTheEnemyBase::fireAimed()
{
    // Aiming comes before the timer check so that the body keeps tracking the ship between shots.
    // With the view blocked it holds its last heading.
    if (hasClearView())
        aimTurn(node, 2, true);
    if (shotTimer > 0) {
        shotTimer -= gSpeedFactor;
        return;
    }
    if (!lineOfFireClear() || !heroInWideSights())
        return;
    fireGunPair(node->getOrientation());
}

void CTheEnemyBase::fireGunPair(const Ogre::Quaternion& aim)
{
    playShotSound();
    const Ogre::Vector3 centre(position[0], position[1], position[2]);
    for (Ogre::SceneNode* gun : {gunNodeA, gunNodeB}) {
        // The gun's offset is turned along with the aim: at a yaw of 180 degrees an offset of (10,
        // 0, 0) becomes (-10, 0, 0), and the shot's heading turns from -Z to +Z.
        Ogre::Vector3 muzzle = centre + aim * gun->getPosition();
        startLaser(laserKind, muzzle.x, muzzle.y + bank / 3, muzzle.z, false, aim,
                   aim * Ogre::Vector3::NEGATIVE_UNIT_Z);
    }
    countVolley();
}

void CTheEnemyBase::firePowerBeam()
{
    if (shotTimer > 0) {
        shotTimer -= gSpeedFactor;
        return;
    }
    // The charge is advanced only once the timer has run out, and the beam is held back for as
    // long as this returns true.
    if (charge(false))
        return;
    if (!lineOfFireClear() || !beamInRange())
        return;
    playEffect(EFFECT_POWER_LASER);
    gEnemySoundToggle = !gEnemySoundToggle;
    startActivity(ACT_CAMERA_SHAKE, -1, 0);

    // The halves register themselves; a half that finds no free laser
    // leaves its pointer empty rather than naming an old shot.
    beamHalfA = beamHalfB = nullptr;
    beamLight = nullptr;
    float z = position[2] + size[2] / 2 + 15;
    startLaser(LASER_ENEMY_BEAM, position[0] - gunOffset, position[1] + bank / 3, z, true, Ogre::Quaternion::ZERO,
               Ogre::Vector3::ZERO, this, false);
    startLaser(LASER_ENEMY_BEAM, position[0] + gunOffset, position[1] - bank / 3, z, false, Ogre::Quaternion::ZERO,
               Ogre::Vector3::ZERO, this, false);
    // The beam sets its own pause of two full delays instead of going through countVolley.
    shotTimer = 2 * gShotDelayBound;

    beamLightPos[0] = position[0];
    beamLightPos[1] = 350;
    beamLightPos[2] = gCameraPos.z;
    beamLight = startLight(beamLightPos[0], beamLightPos[1], beamLightPos[2], gFlashRange, 0.25f * gFlashSpeed,
                           LIGHT_WHITE);
    beamFiring = true;
    charge(true);
}

void CTheEnemyBase::moveBeam()
{
    if (!beamFiring)
        return;
    // The beam is placed by its centre, so half its length is added: a length of 400 gives z +
    // 220, with the near end 20 ahead of the enemy's position.
    float z = position[2] + gBeamLength / 2 + 20;
    auto place = [this, z](CTheLaser* half, float x, float y) {
        // Only a half still alive and still this beam's.
        if (!half || half->dead || !half->isBeam || half->ownerEnemy != this)
            return;
        half->moveTo(x, y, z);
    };
    place(beamHalfA, position[0] - gunOffset, position[1] - bank / 3);
    place(beamHalfB, position[0] + gunOffset, position[1] + bank / 3);
    // The light follows the enemy sideways only; its height and depth stay as they were at the
    // shot.
    if (beamLight && !beamLight->finished) {
        beamLightPos[0] = position[0];
        if (beamLight->node)
            beamLight->node->setPosition(beamLightPos[0], beamLightPos[1], beamLightPos[2]);
    }
}
