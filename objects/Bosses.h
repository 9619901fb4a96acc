#pragma once
// The bosses' shared base: the level reset, the entry from beyond the far
// edge, the modes and their weapons, the damage stages with their retreats
// and returns, and the destruction that ends a boss level. The five bosses
// are in BossKinds.h.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>

#include <string>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

class CTheLaser;
class CTheLight;

enum BossMode {
    BOSS_MODE_LASER = 1,
    BOSS_MODE_MISSILE = 2,
    BOSS_MODE_RETREAT = 3,
    BOSS_MODE_CHARGE = 4,
    BOSS_MODE_WALK_IN = 8,
};

// The gun sounds alternate between effects 15 and 16; the destruction
// sounds between 42 and 43 (this flag also picks the wall sound).
extern bool gBossShotSoundToggle;
extern bool gBossDestructionToggle;

constexpr int BOSS_ENERGY = 8000;
constexpr int BOSS_POINTS = 5000;

class CTheBossBase : public CCollideableObject {
public:
    CTheBossBase();

    void deactivate() override;

    virtual void onReset() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    // The boss's weapons for one tick; called by strike.
    virtual void fire() = 0;
    virtual bool charge(bool) { return false; }

    // The common half of every boss's reset at a level start.
    void resetCommon();
    // Brings the boss in at the start of its level, from beyond the far edge
    // (boss 5 walks in); the caller moves its node into gActiveCollideables.
    void activate();
    void setLimits();
    // Brings the boss back from beyond the far edge after a retreat.
    void reenter();
    void setMode(int newMode);

    void updateCommon();
    void enter();
    void retreat();
    void die();
    void checkDamage();

    // Modes and weapons.
    void strike();
    void moveLaserMode();
    void moveMissileMode();
    void moveChargeMode();
    void bankPositive();
    void bankNegative();
    void levelOff();
    bool shipInGunRange() const;
    bool shipAhead() const;
    void fireGuns();
    bool fireMissiles();
    void fireBeam();
    void fireTurret();

    std::int32_t energy = 0;
    float speedZMax = 2, advanceAccel = 0.1f, advanceSpeedMax = 5;
    float phaseTimer = 0;
    bool nearCamera = false;
    bool missileLaunched = false;
    float driftSpeed = 0;
    float speedX = 0, accelX = 0.1f, speedZ = 0, accelZ = 0.1f, speedXMax = 2;
    float retreatSpeedXMax = 3, retreatSpeedZMax = 3;
    float retreatSpeedX = 0, retreatSpeedZ = 0;
    bool rightOfCamera = false;
    bool retreatApproach = false;
    std::string stageMaterials[3];
    std::int32_t stage = 0;
    bool chargeDone = false;
    bool beamOn = false;
    CTheLaser* beamFirst = nullptr; // the halves of its beam pair, registered by the laser
    CTheLaser* beamSecond = nullptr;
    CTheLight* beamLight = nullptr;
    float beamLightPos[3] = {};
    bool narrowAim = false;
    std::int32_t laserKind = 1;
    Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
    float roll = 0;
    bool shakeDone = false;
    float xMin = 0, xMax = 0;
    float progress = 0;
    float gunTimers[6] = {}, tubeTimers[3] = {};
    float gunDelays[6] = {}, tubeDelays[3] = {};
    std::int32_t entrySeconds = 4;
    bool hitRightWall = false;
    bool positioned = false;
    float deathPitch = 0;
    std::int32_t mode = 0;
    bool turnDone = false;
    bool extrasCalled = false;
    bool movingLeft = false;
    bool smoking = false;
    std::int32_t stagesPassed = 0;
    std::int32_t smokeIndex = 0;
    float smokeOffsetsX[3] = {}, smokeOffsetsZ[3] = {};
    float smokeTimer = 0, deathTimer = 0;
    std::int32_t deathBlasts = 0;
    float gunOffsets[6][2] = {};  // x, z
    std::int32_t gunCount = 0;
    float tubeOffsets[3][2] = {}; // x, z
    float beamOffsets[2][2] = {}; // x, z
    std::int32_t tubeCount = 0;
    std::int32_t volleyShots[6] = {};
    bool gunEnabled[6] = {};
    float scale = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    Ogre::Entity* turretEntity = nullptr;
    Ogre::SceneNode* turretNode = nullptr;
    float muzzleOffsets[2][3] = {};
    bool advancePhase = false, advanceNear = true;
    float backOffTimer = 0;
    bool backingOff = false;
    std::int32_t entrySide = 1;
    float pathZ0 = 0, pathDZ = 0, pathY0 = 0, pathDY = 0;
    bool halfwayPlayed = false;
    bool rollingPositive = false;
    bool windowLeft = false;
    float windowMinX = 0, windowMaxX = 0;
    float sweepTimer = 0, beamTimer = 0;
    bool firing = false;
    std::int32_t chargeStep = 0;
    float chargeStepTimer = 0;
    bool turretTurning = false;
    float turretTimer = 0, turretAngle = 0, turretTarget = 0;
    bool wallClamp = false;

protected:
    ~CTheBossBase() = default;

    // The node's position into `position` before a tick, and back after it.
    void readPosition();
    void writePosition();
    // The body: its mesh scaled to `width`, the collision box widened or
    // narrowed by the margins.
    void buildBody(float width, const char* mesh, const char* material, float marginX, float marginZ);
    // A part of `width` world units on its own child node.
    Ogre::Entity* buildPart(Ogre::SceneNode* partNode, float width, const char* mesh, const char* material,
                            float x, float y, float z);

private:
    void takeHit();
    void emitSmoke();
    void clampToWalls();
    void passStage(int powerupKind, int fallSound);
    void destroy();
    void applyRoll();
    void turnTo(float yawDegrees);
    void enterPathFrom(float x, float y, float z);
    float hoverDepth(int levelInGroup) const;
    void chooseSweepTowardShip(bool randomTie);
    void latchNearCamera();
    void depthBand();
    void sweep(float speedLimit, float holdTicks);
    void keepBeamOnBoss();
    // The volley rhythm of a gun after a shot went out.
    void countVolley(int gun);
};

// A destroyed boss has left the field: the level-complete sequence starts,
// the only way a boss level ends.
void bossDefeated();
