#include "objects/Laser.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PoolStart.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/FadeMaterials.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/SceneParts.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

float gShotHalfWidth = 3.5f;
float gShotHalfLength = 11.5f;
float gBeamHalfWidth = 7.5f;
float gBeamLength = 800;
float gBeamHalfLength = 400;
Ogre::Vector3 gWideLeftDir(-0.2f, 0, -1), gWideRightDir(0.2f, 0, -1);
Ogre::Quaternion gWideLeftOrientation, gWideRightOrientation;
Ogre::Quaternion gShotOrientation;
Ogre::Vector3 gEnemyShotDir(0, 0, 1);
float gBeamAlpha = 0;
Ogre::TextureUnitState* gBeamUnit = nullptr;
Ogre::TextureUnitState* gHeroBeamUnit = nullptr;
Ogre::TextureUnitState* gEnemyBeamUnit = nullptr;
bool gLaserHitToggle = false;

namespace {

constexpr float SHOT_WIDTH = 15;
constexpr float BEAM_LENGTH = 800;
constexpr float SHOT_WIDTH_MARGIN = 8;  // the box is narrower than the glow
constexpr float SHOT_LENGTH_MARGIN = 7; // and shorter
constexpr float SHOT_HALF_HEIGHT = 10;
constexpr float BEAM_EXTRA_HALF_WIDTH = 4;
constexpr float WIDE_ANGLE = 15;
constexpr float HERO_BEAM_GAP = 25;  // between the ship's centre and its beam
constexpr float ENEMY_BEAM_GAP = 20;
constexpr float HERO_BEAM_FULL_SECONDS = 0.05f;
constexpr float ENEMY_BEAM_FULL_SECONDS = 0.3f;
constexpr float BEAM_FADE_RATE = 0.05f;
constexpr int BEAM_BONUS_KILLS = 5;

struct CShotStyle {
    const char* material;
    ShotSide side;
};

// Every kind is listed without a default, so that the compiler names a new
// kind that was given no material or side here.
CShotStyle styleOf(int laserKind)
{
    switch (LaserKind(laserKind)) {
    case LASER_WIDE: return {"laser_pink", SHOT_OF_HERO};
    case LASER_POWER_BEAM: return {"power_laser", SHOT_OF_HERO};
    case LASER_PLAIN: return {"laser_green", SHOT_OF_HERO};
    case LASER_RED: return {"laser_red", SHOT_OF_ENEMY};
    case LASER_BLUE: return {"laser_blue", SHOT_OF_ENEMY};
    case LASER_YELLOW: return {"laser_yellow", SHOT_OF_ENEMY};
    case LASER_AIMED_GREEN: return {"laser_green", SHOT_OF_ENEMY};
    case LASER_ENEMY_BEAM: return {"enemy_power_laser", SHOT_OF_ENEMY};
    case LASER_ORANGE: return {"laser_orange", SHOT_OF_ENEMY};
    case LASER_AIMED_RED: return {"laser_red", SHOT_OF_ENEMY};
    }
    return {"laser_green", SHOT_OF_ENEMY}; // no shooter fires another code
}

void beginFade(Ogre::TextureUnitState* unit)
{
    gBeamAlpha = 1;
    gBeamUnit = unit;
    setFadeAlpha(gBeamUnit, gBeamAlpha);
}

void endHalf(CTheLaser* half)
{
    if (half && half->isBeam && !half->dead)
        half->dead = true;
}

// A half that leaves play is no longer its owner's to move. A first half
// that goes before its fade has ended (the level ends, a deflector or the
// shield barrier destroys it) ends the beam: the second half goes too, or
// the owner would hold a beam that never ends. True when it ended the beam.
bool releaseHalf(const CTheLaser* leaving, CTheLaser*& first, CTheLaser*& second, bool& beamOn)
{
    if (second == leaving)
        second = nullptr;
    if (first != leaving)
        return false;
    first = nullptr;
    if (!beamOn)
        return false;
    beamOn = false;
    endHalf(second);
    return true;
}

} // namespace

CTheLaser::CTheLaser()
{
    category = CATEGORY_LASER;
}

void CTheLaser::initShared()
{
    gWideLeftOrientation = Ogre::Quaternion(Ogre::Degree(WIDE_ANGLE), Ogre::Vector3::UNIT_Y);
    gWideRightOrientation = Ogre::Quaternion(Ogre::Degree(-WIDE_ANGLE), Ogre::Vector3::UNIT_Y);
    gShotOrientation = Ogre::Quaternion::IDENTITY;
    gHeroBeamUnit = fadeUnitOf(materialOrStandIn("power_laser"));
    gEnemyBeamUnit = fadeUnitOf(materialOrStandIn("enemy_power_laser"));
}

void CTheLaser::reset()
{
    if (!node)
        node = gSceneManager->createSceneNode();
    destroyEntity(entity);
    entity = gSceneManager->createEntity("Rect12_XZ");
    node->attachObject(entity);
    Ogre::Vector3 quad = entity->getBoundingBox().getSize();
    scale = SHOT_WIDTH / quad.x;
    beamScaleZ = BEAM_LENGTH / quad.z;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = quad[axis] * scale;
    size[0] -= SHOT_WIDTH_MARGIN;
    size[2] -= SHOT_LENGTH_MARGIN;
    halfSize[0] = size[0] / 2;
    halfSize[1] = SHOT_HALF_HEIGHT;
    halfSize[2] = size[2] / 2;
    gShotHalfWidth = halfSize[0];
    gShotHalfLength = halfSize[2];
    gBeamHalfWidth = gShotHalfWidth + BEAM_EXTRA_HALF_WIDTH;
    gBeamLength = quad.z * beamScaleZ;
    gBeamHalfLength = gBeamLength / 2;
}

void CTheLaser::start(int laserKind, float x, float y, float z, bool first,
                      const Ogre::Quaternion& orientation, const Ogre::Vector3& aim,
                      CCollideableObject* owner, bool bossOwned)
{
    launching = hit = dead = isWide = isBeam = false;
    damage = 1;
    ownerEnemy = nullptr;
    ownerBoss = nullptr;
    node->setScale(scale, scale, scale);
    const CShotStyle style = styleOf(laserKind);
    entity->setMaterialName(style.material);
    if (laserKind == LASER_WIDE) {
        isWide = true;
    } else if (laserKind == LASER_POWER_BEAM || laserKind == LASER_ENEMY_BEAM) {
        isBeam = true;
        beamTimer = 0;
        node->setScale(scale, scale, beamScaleZ);
        damage = 5;
    }
    if (laserKind == LASER_POWER_BEAM) {
        (first ? gHero->leftBeam : gHero->rightBeam) = this;
        if (first)
            beginFade(gHeroBeamUnit);
    } else if (laserKind == LASER_ENEMY_BEAM) {
        ownerIsBoss = bossOwned;
        if (bossOwned && owner) {
            ownerBoss = static_cast<CTheBossBase*>(owner);
            (first ? ownerBoss->beamFirst : ownerBoss->beamSecond) = this;
        } else if (owner) {
            ownerEnemy = static_cast<CTheEnemyBase*>(owner);
            (first ? ownerEnemy->beamHalfA : ownerEnemy->beamHalfB) = this;
        }
        if (first)
            beginFade(gEnemyBeamUnit);
    }

    if (laserKind == LASER_WIDE) {
        node->setOrientation(first ? gWideLeftOrientation : gWideRightOrientation);
    } else if (laserKind == LASER_AIMED_GREEN || laserKind == LASER_AIMED_RED) {
        node->setOrientation(orientation);
        direction = aim;
    } else {
        node->setOrientation(gShotOrientation);
        direction = gEnemyShotDir;
    }
    halfSize[0] = isBeam ? gBeamHalfWidth : gShotHalfWidth;
    halfSize[2] = isBeam ? gBeamHalfLength : gShotHalfLength;

    firstOfPair = first;
    kind = style.side;

    // The ship's beam reaches from just in front of it toward the far edge;
    // an enemy's owner moves its beam onto itself from the next tick on.
    if (laserKind == LASER_POWER_BEAM)
        z = gHero->position[2] - gBeamLength * 0.5f - HERO_BEAM_GAP;
    else if (laserKind == LASER_ENEMY_BEAM)
        z = gHero->position[2] + gBeamLength * 0.5f + ENEMY_BEAM_GAP;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    node->setPosition(x, y, z);
    attachToRoot(node);
}

void CTheLaser::burst(int variant)
{
    emitSparks(variant, position[0], position[1], position[2]);
    dead = true;
    playEffect(gLaserHitToggle ? EFFECT_LASER_HIT_1 : EFFECT_LASER_HIT_2);
}

// What a contact means for this shot; true when the tick ends with it.
bool CTheLaser::handleContact()
{
    hit = false;
    bool enemyShot = kind == SHOT_OF_ENEMY;
    switch (hitByCategory) {
    case CATEGORY_HERO:
        if (enemyShot && !isBeam) {
            burst(0);
            return true;
        }
        break;
    case CATEGORY_ENEMY:
        // A deflector turns the ship's shots back itself. Beam halves pass
        // through it like any other enemy, or their fade would stall there.
        if (!enemyShot && !isBeam && hitBy->kind == KIND_DEFLECTOR)
            return true;
        [[fallthrough]];
    case CATEGORY_MISSILE:
        if (!isBeam) {
            burst(enemyShot ? 0 : 1);
            return true;
        }
        break;
    case CATEGORY_SHIELD:
        if (enemyShot) {
            burst(0);
            return true;
        }
        break;
    default:
        break;
    }
    gLaserHitToggle = !gLaserHitToggle;
    return false;
}

void CTheLaser::update()
{
    Ogre::Vector3 at = node->getPosition();
    storePoint(position, at);
    if (hit && handleContact())
        return;
    if (kind == SHOT_OF_HERO)
        flyAsHeroShot();
    else
        flyAsEnemyShot();
    node->setPosition(position[0], position[1], position[2]);
}

void CTheLaser::flyAsHeroShot()
{
    if (isBeam) {
        if (firstOfPair)
            fadeHeroBeam();
        else if (gBeamAlpha == 0)
            dead = true;
    } else if (position[2] < gOuterZMin) {
        dead = true;
    } else if (!isWide) {
        position[2] -= gHeroLaserSpeed * gSpeedFactor;
    } else if (position[0] < gShotMinX || position[0] > gShotMaxX) {
        burst(1);
    } else {
        const Ogre::Vector3& dir = firstOfPair ? gWideLeftDir : gWideRightDir;
        node->translate(dir * gHeroLaserSpeed * gSpeedFactor, Ogre::Node::TS_PARENT);
        Ogre::Vector3 at = node->getPosition();
        storePoint(position, at);
    }
}

void CTheLaser::fadeHeroBeam()
{
    if (beamTimer < HERO_BEAM_FULL_SECONDS * gTicksPerSecond) {
        beamTimer += gSpeedFactor;
    } else {
        gBeamAlpha -= BEAM_FADE_RATE * gSpeedFactor;
        if (gBeamAlpha <= 0) {
            gBeamAlpha = 0;
            // A power laser collected while this beam faded, or a newer
            // beam, keeps the gun it gave. The kills are the newest beam's:
            // an older beam fading out with it (they share the alpha) pays
            // no bonus of its own.
            if (gHero->leftBeam == this) {
                if (gHero->beamActive) {
                    gHero->laserKind = gHero->savedLaserKind;
                    gHero->beamActive = false;
                }
                if (gHero->beamKills >= BEAM_BONUS_KILLS)
                    showBonus(BONUS_BEAM, gCameraPos.x, gCameraPos.y, gCameraPos.z);
            }
            dead = true;
        }
    }
    setFadeAlpha(gBeamUnit, gBeamAlpha);
}

void CTheLaser::flyAsEnemyShot()
{
    if (isBeam) {
        if (firstOfPair)
            fadeEnemyBeam();
        else if (gBeamAlpha == 0)
            dead = true;
        return;
    }
    // Aimed shots may fly toward the far edge too; they are gone there.
    if (position[2] > gOuterZMax || position[2] < gOuterZMin) {
        dead = true;
    } else {
        for (int axis = 0; axis < 3; ++axis)
            position[axis] += direction[axis] * gEnemyLaserSpeed * gSpeedFactor;
    }
    if (position[0] < gShotMinX || position[0] > gShotMaxX)
        burst(0);
}

void CTheLaser::fadeEnemyBeam()
{
    if (beamTimer < ENEMY_BEAM_FULL_SECONDS * gTicksPerSecond) {
        beamTimer += gSpeedFactor;
        return;
    }
    gBeamAlpha -= BEAM_FADE_RATE * gSpeedFactor;
    if (gBeamAlpha <= 0) {
        gBeamAlpha = 0;
        if (ownerBoss)
            ownerBoss->beamOn = false;
        if (ownerEnemy)
            ownerEnemy->beamFiring = false;
        dead = true;
    }
    setFadeAlpha(gBeamUnit, gBeamAlpha);
}

// The contact that turned the shot is spent: read again by the shot's own
// update (when the deflector updated first), it would burst the shot as an
// enemy shot touching an enemy.
void CTheLaser::trigger()
{
    hit = false;
    if (!isBeam)
        kind = SHOT_OF_ENEMY;
    if (redirect)
        direction = Ogre::Vector3((*redirect)[0], (*redirect)[1], (*redirect)[2]);
    node->setPosition(position[0], position[1], position[2]);
}

void CTheLaser::deactivate()
{
    detachFromRoot(node);
    if (!isBeam)
        return;
    if (kind == SHOT_OF_HERO)
        releaseHeroBeam();
    else
        releaseOwnersBeam();
}

// A beam of the ship that ends early gives the gun back.
void CTheLaser::releaseHeroBeam()
{
    if (releaseHalf(this, gHero->leftBeam, gHero->rightBeam, gHero->beamActive))
        gHero->laserKind = gHero->savedLaserKind;
}

// The halves may already fly as other shots when their enemy or boss would
// move them again.
void CTheLaser::releaseOwnersBeam()
{
    if (ownerBoss)
        releaseHalf(this, ownerBoss->beamFirst, ownerBoss->beamSecond, ownerBoss->beamOn);
    if (ownerEnemy)
        releaseHalf(this, ownerEnemy->beamHalfA, ownerEnemy->beamHalfB, ownerEnemy->beamFiring);
}

CTheLaser* startLaser(int laserKind, float x, float y, float z, bool firstOfPair,
                      const Ogre::Quaternion& orientation, const Ogre::Vector3& direction,
                      CCollideableObject* owner, bool ownerIsBoss)
{
    return startFromPool<CTheLaser>(LIST_LASERS, [&](CTheLaser* laser) {
        laser->start(laserKind, x, y, z, firstOfPair, orientation, direction, owner, ownerIsBoss);
    });
}

void CTheLaser::moveTo(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    if (node)
        node->setPosition(x, y, z);
}

void resetLaserState()
{
    gBeamAlpha = 0;
    gLaserHitToggle = false;
}
