#pragma once
// The formation's enemies: a shared base and the nine kinds.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

class CTheEnemyBase;
class CTheLaser;

// A dive started by an enemy runs (no new dive is scheduled meanwhile),
// its enemy, and whether a flip dive runs (only one at a time).
extern bool gDiveActive;
extern CTheEnemyBase* gDiveEnemy;
extern bool gFlipDiveActive;
extern bool gEnemySoundToggle;

class CTheEnemyBase : public CCollideableObject {
public:
    explicit CTheEnemyBase(int enemyKind);
    void reset() override;
    void update() override;
    void deactivate() override;

    virtual void onReset() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}

    // The common first step of every kind's reset at a level start.
    void resetCommon();
    // Brings this pooled enemy into a formation cell, placed there at once
    // or flying in; the caller moves it into gActiveCollideables.
    void activate(int row, int column, bool placed, bool flyIn);
    void prepareActivation();

    std::int32_t energy = 0;
    float depthAccel = 0.1f;
    float depthSpeedMax = 0;
    bool tumbles = false;
    float fallSpeed = 0;
    float sideSpeed = 0;
    float sideAccel = 0.4f;
    float depthSpeed = 0;
    float depthAccelFast = 0.4f;
    float sideSpeedMax = 8;
    float depthSpeedMaxFast = 8;
    bool spinNegative = false;
    std::int32_t row = 0, column = 0;
    bool beamFiring = false;
    CTheLaser* beamHalfA = nullptr; // the halves of its power beam, registered by the laser
    CTheLaser* beamHalfB = nullptr;
    bool narrowSights = false;
    float fallDrift = 0;
    std::int32_t passes = 0;
    std::int32_t laserKind = 1;
    bool wobbleRestart = false, wobbleSettling = false;
    float wobblePeriod[4] = {};
    float wobbleOffset[4] = {};
    bool wobbleNegative[4] = {};
    Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
    float bank = 0, yaw = 0, pitch = 0;
    float minX = 0, maxX = 0;
    float phaseTime = 0;
    float shotTimer = 0;
    std::int32_t flyInSeconds = 1;
    float extraTurnX = 0;
    float extraEntryHeight = 0;
    float anchor[3] = {};
    bool extra = false;
    bool smoking = false;
    float gunOffset = 18;
    std::int32_t volleyCount = 0;
    float scale = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    std::int32_t voice = 0;
    std::int32_t dropKind = -1;
    std::int32_t flyInTurn = 0;
    float flyInStartZ = 0, flyInDepth = 0, flyInStartY = 0, flyInDrop = 0;
    std::int32_t entersFromRight = 0;
    bool placed = false;
    float aimYaw = 0, aimYawTarget = 0;
    bool reinforcementCalled = false;
    bool beforeFirstFlip = false;
    bool bouncesOffWalls = false;

private:
    void buildBody();
    float cellDepth() const;
};

template <int Kind>
class CTheEnemy : public CTheEnemyBase {
public:
    CTheEnemy() : CTheEnemyBase(Kind) {}
};

using CTheEnemy1 = CTheEnemy<1>;
using CTheEnemy2 = CTheEnemy<2>;
using CTheEnemy3 = CTheEnemy<3>;
using CTheEnemy4 = CTheEnemy<4>;
using CTheEnemy5 = CTheEnemy<5>;
using CTheEnemy6 = CTheEnemy<6>;
using CTheEnemy7 = CTheEnemy<7>;
using CTheEnemy8 = CTheEnemy<8>;
using CTheEnemy9 = CTheEnemy<9>;
