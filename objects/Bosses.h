#pragma once
// The five bosses: a shared base and one class each.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

class CTheLaser;

enum BossMode {
    BOSS_MODE_LASER = 1,
    BOSS_MODE_MISSILE = 2,
    BOSS_MODE_RETREAT = 3,
    BOSS_MODE_CHARGE = 4,
    BOSS_MODE_WALK_IN = 8,
};

class CTheBossBase : public CCollideableObject {
public:
    CTheBossBase(int bossNumber, int bossKind);
    void reset() override;
    void update() override;
    void deactivate() override;

    virtual void onReset() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}

    // The common half of every boss's reset at a level start.
    void resetCommon();
    // Brings the boss in at the start of its level, from beyond the far edge
    // (boss 5 walks in); the caller moves its node into gActiveCollideables.
    void activate();
    void setLimits();
    void setMode(int newMode);

    int number; // 1 to 5
    std::int32_t energy = 0;
    float speedZMax = 2, advanceAccel = 0.1f, advanceSpeedMax = 5;
    float phaseTimer = 0;
    bool nearCamera = false;
    float driftSpeed = 0;
    float speedX = 0, accelX = 0.1f, speedZ = 0, accelZ = 0.1f, speedXMax = 2;
    bool rightOfCamera = false;
    bool beamOn = false;
    CTheLaser* beamFirst = nullptr; // the halves of its beam pair, registered by the laser
    CTheLaser* beamSecond = nullptr;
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
    std::int32_t mode = 0;
    bool turnDone = false;
    bool extrasCalled = false;
    bool smoking = false;
    std::int32_t stagesPassed = 0;
    std::int32_t smokeIndex = 0;
    float smokeOffsetsX[3] = {}, smokeOffsetsZ[3] = {};
    std::int32_t gunCount = 0;
    std::int32_t volleyShots[6] = {};
    bool gunEnabled[6] = {};
    float scale = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    float turretAngle = 0;
    bool advancePhase = false, advanceNear = true;
    float backOffTimer = 0;
    std::int32_t entrySide = 1;
    float pathZ0 = 0, pathDZ = 0, pathY0 = 0, pathDY = 0;
    bool halfwayPlayed = false;
    bool windowLeft = false;
    bool wallClamp = false;

private:
    void buildBody();
};

template <int Number>
class CTheBoss : public CTheBossBase {
public:
    CTheBoss() : CTheBossBase(Number, Number == 5 ? 5 : KIND_BOSS) {}
};

using CTheBoss1 = CTheBoss<1>;
using CTheBoss2 = CTheBoss<2>;
using CTheBoss3 = CTheBoss<3>;
using CTheBoss4 = CTheBoss<4>;
using CTheBoss5 = CTheBoss<5>;
