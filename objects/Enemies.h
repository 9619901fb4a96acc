#pragma once
// The formation's enemies: the base that every kind shares (formation
// hover, fly-in, extra enemies from the sides, damage, destruction and
// fall), its dives and its weapons. The nine kinds are in EnemyKinds.h.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

class CTheEnemyBase;
class CTheLaser;
class CTheLight;

enum DiveType {
    DIVE_SWEEP = 0,
    DIVE_WEAVE = 1,
    DIVE_MULTI_PASS = 2,
    DIVE_BLADE = 7,
    DIVE_HOP = 8,
    DIVE_FLIP = 9,
    DIVE_EXTRA = 11,
};

// A dive started by an enemy runs (no new dive is scheduled meanwhile),
// its enemy, and whether a flip dive runs (only one at a time).
extern bool gDiveActive;
extern CTheEnemyBase* gDiveEnemy;
extern bool gFlipDiveActive;
// Pick one sound of the pairs: the explosions, enemy lasers and shocks by
// the first; the falls and concrete thuds by the second.
extern bool gEnemySoundToggle;
extern bool gEnemyFallSoundToggle;

class CTheEnemyBase : public CCollideableObject {
public:
    CTheEnemyBase();

    void deactivate() override;

    virtual void onReset() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    // The kind's weapon step.
    virtual void fire() = 0;
    // Kind 5 charges its beam: true while the charge still runs.
    virtual bool charge(bool restart);

    // The common first step of every kind's reset at a level start.
    void resetCommon();
    // Brings this pooled enemy into a formation cell, placed there at once
    // or flying in; the caller moves it into gActiveCollideables.
    void activate(int row, int column, bool placed, bool flyIn);
    // Brings this pooled enemy in from a side as the extra of slot 0 to 2;
    // the caller records it in gExtraSlots and makes it active.
    void activateExtra(int slot);
    void prepareActivation();

    void updateCommon();
    void checkDamage();
    void hover();
    void flyIn();
    void fall();

    // Dives.
    void startDive(int type);
    void dive();
    void rollPositive();
    void rollNegative();
    void rollLevel();
    void diveSweep();
    void diveWeave();
    void diveMultiPass();
    void diveBlade();
    void diveHop();
    void diveFlip();
    void diveExtra();

    // Weapons and their gates.
    bool lineOfFireClear() const;
    bool heroInSights() const;
    bool heroInWideSights() const;
    bool beamInRange() const;
    bool canLaunchMissile() const;
    bool hasClearView() const;
    void fireTwinLasers();
    bool fireMissiles(bool single);
    void fireAimed();
    void firePowerBeam();

    std::int32_t energy = 0;
    float depthAccel = 0.1f;
    float depthSpeedMax = 0;
    bool pastDepthTarget = false;
    bool missileLaunched = false;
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
    CTheLight* beamLight = nullptr;
    float beamLightPos[3] = {};
    bool aimsByYaw = false;
    bool beforeFirstFlip = false;
    bool narrowSights = false;
    float fallDrift = 0;
    std::int32_t passes = 0;
    std::int32_t passCount = 0;
    std::int32_t laserKind = 1;
    bool wobbleRestart = false, wobbleSettling = false;
    float angleBegin = 0, rollBegin = 0, angleChange = 0, rollChange = 0;
    float wobbleTime[4] = {};     // x, y, z, roll
    float wobblePeriod[4] = {};   // x, y, z, roll
    float wobbleOffset[4] = {};   // x, z, y, roll (degrees)
    bool wobbleNegative[4] = {};  // x, z, y, roll
    float missileOffset = 0;
    Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
    float bank = 0, yaw = 0, pitch = 0;
    float tweenBegin[3] = {};  // x, y, z
    float tweenChange[3] = {}; // y, x, z
    float minX = 0, maxX = 0;
    float phaseTime = 0, phaseTime2 = 0;
    float waitTime = 0;
    float shotTimer = 0;
    std::int32_t flyInSeconds = 1;
    float extraTurnX = 0;
    float extraEntryHeight = 0;
    std::int32_t sideSlot = 0;
    float anchor[3] = {};
    std::int32_t diveType = 0;
    bool extra = false;
    bool phaseDone[4] = {};
    bool headingNegative = false;
    bool smoking = false;
    float smokeTimer = 0;
    float gunOffset = 18;
    std::int32_t volleyCount = 0;
    float scale = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    bool twinGuns = false;
    Ogre::SceneNode* gunNodeA = nullptr;
    Ogre::SceneNode* gunNodeB = nullptr;
    std::int32_t voice = 0;
    std::int32_t dropKind = -1;
    std::int32_t flyInTurn = 0;
    float flyInStartZ = 0, flyInDepth = 0, flyInStartY = 0, flyInDrop = 0;
    bool sweepDiving = false;
    std::int32_t entersFromRight = 0;
    bool placed = false;
    bool lastRollPositive = false;
    bool turning = false;
    float turnTime = 0;
    float aimYaw = 0, aimYawTarget = 0;
    bool reinforcementCalled = false;
    bool flipped = false, riseFirst = false;
    bool bouncesOffWalls = false;
    bool holdsFlipSlot = false; // this enemy's flip dive holds gFlipDiveActive

protected:
    ~CTheEnemyBase() = default;

    static constexpr int RAM_COST = 25;
    static constexpr int CRASH_COST = 50;

    // The node's position into `position` before a tick, and back after it.
    void readPosition();
    void writePosition();
    void playShotSound();

    // The hit rules of the shared tick, with hooks for a kind whose rules
    // differ (the shielded kinds): a contact the kind stops before any
    // damage (true when stopped), and the answers to a ram by the ship, a
    // crash into another enemy and a shot or missile.
    virtual bool stopHit();
    virtual void takeRam();
    virtual void takeCrash();
    virtual void takeShot();
    // A shot of the ship that took its toll; kind 6 destroys it itself.
    virtual void shotThrough() {}
    // Whether the kind fires while it flies in, after the tick's move.
    virtual bool firesFlyingIn() const { return false; }
    void loseEnergy(int cost);
    void loseEnergyToShot(const CCollideableObject& shot);

    // Every kind's body: its mesh, scaled to 50 units wide.
    void buildBody(const char* mesh, const char* material);
    // The two gun nodes of kinds 4 and 9, in front of the body.
    void buildGunNodes();
    // One tick of the aim turn of the body (kind 4) or the turret (kind 9).
    void aimTurn(Ogre::SceneNode* turned, float degreesPerTick, bool frontOnly);
    // A shot from each gun node along `aim` (the body's or the turret's
    // orientation), with its sound and the volley rhythm.
    void fireGunPair(const Ogre::Quaternion& aim);
    // The volley rhythm after a shot or pair went out.
    void countVolley();
    // The beam halves and their light follow the body.
    void moveBeam();
    // Leaving the field alive, over the near or the far edge.
    void leaveField();
    // The turn of the body that faces the ship: 180 degrees, kind 9's 0.
    float facingYaw() const;
    float cellDepth() const;

private:
    void takeHits();
    void emitSmoke();
    void keepInField();
    void callReinforcement();
    // The dive started by this enemy no longer holds off the next one.
    void releaseDive();
    // Once a dive: the voice, and a reinforcement into the vacated cell.
    void refillCell();
    void hoverStart();
    bool hoverSettle();
    void hoverSwing();
    bool sideRun(float accel);
    void sideSlowDown();
    void depthHold(float target, float accel, float limit);
    void growDepthSpeed(float step, float limit);
    void moveBySpeeds();
    void applyBank();
    void aimSpacing();
};

// The dive of its own that a kind flies whenever it dives (the blade, the
// hopper and the flipper); -1 for the kinds that fly the shared dives.
int ownDiveOf(int kind);

// The last formation enemy fell: the award display on a tenth level, the
// in-place advance to the next level otherwise.
void startLevelEnd();

// No dive running, the sound toggles as at a fresh start.
void resetEnemyState();
