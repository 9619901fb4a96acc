#pragma once
// The five bosses: their bodies and moving parts, their weapon layouts and
// their own phase logic.

#include "objects/Bosses.h"

class CObjectNode;
class CTheEnemyBase;

namespace Ogre {
class AnimationState;
} // namespace Ogre

// Missile-then-guns: in the missile mode the guns pause 3 s after every
// launch. Boss 1's missile tubes swing open for its missile phase.
class CTheBoss1 : public CTheBossBase {
public:
    CTheBoss1();
    void reset() override;
    void update() override;
    void onReset() override;
    void onActivate() override;
    void fire() override;

    void cycleTubes();

    float modeTimer = 0;
    float laserPause = 0;
    Ogre::Entity* tubeEntity = nullptr;
    Ogre::SceneNode* tubeNode = nullptr;
    Ogre::SceneNode* tubePivot = nullptr;
    float tubeAngle = 180; // degrees about x: 180 stowed, 0 open
    bool tubesOpen = false, tubesOut = false, tubesStowed = false, lockPlayed = false;
};

// Bosses 2 and 3 swing two weapon pods out for their charge phase.
class CPodBoss : public CTheBossBase {
public:
    CPodBoss();
    void onActivate() override;
    void trigger() override;
    void fire() override;

    float modeTimer = 0;
    float laserPause = 0;
    Ogre::Entity* engineEntity = nullptr;
    Ogre::SceneNode* engineNode = nullptr;
    float engineSpin = 0, engineSpinMax = 5;
    Ogre::Entity* leftPodEntity = nullptr;
    Ogre::SceneNode* leftPodNode = nullptr;
    Ogre::Entity* rightPodEntity = nullptr;
    Ogre::SceneNode* rightPodNode = nullptr;
    bool podsOut = false, podsDeployed = false, podsStowed = false, lockPlayed = false;

protected:
    // Part nodes when missing, the last level's parts gone, the timers.
    void prepareParts();
    // The laser and charge phases and the pods' swing, in STATE_DIVING.
    void switchPhase();
    void swingPods();
};

class CTheBoss2 : public CPodBoss {
public:
    void reset() override;
    void update() override;
    void onReset() override;

    void cyclePods();
};

// Boss 3 also brings blade robots into the formation's front row and
// sends them on their dive once they have arrived.
class CTheBoss3 : public CPodBoss {
public:
    void reset() override;
    void update() override;
    void onReset() override;
    void onActivate() override;

    void cyclePods();

    CObjectNode* droppedNode = nullptr;
    bool dropPending = false;
    float dropTimer = 0;
    CTheEnemyBase* droppedEnemy = nullptr;

private:
    void dropRobot();
};

// Boss 4's turret tracks the ship and is its only weapon.
class CTheBoss4 : public CTheBossBase {
public:
    CTheBoss4();
    void reset() override;
    void update() override;
    void onReset() override;
    void onActivate() override;
    void fire() override;

    void aimTurret();
};

// Boss 5 walks in on its legs and screams; it has no phase logic of its own.
class CTheBoss5 : public CTheBossBase {
public:
    CTheBoss5();
    void reset() override;
    void update() override;
    void onReset() override;
    void onActivate() override;
    void trigger() override;
    void fire() override;

    void walkAndDrop();

    Ogre::AnimationState* headAnim = nullptr;
    float headAnimLength = 0, headAnimSpeed = 0;
    bool screaming = false, walking = false;
    Ogre::AnimationState* legsAnim = nullptr;
    float walkTime = 0, walkLength = 0, walkSpeed = 0, walkAccel = 0, walkSpeedMax = 0;
    CObjectNode* takenNode = nullptr;
    float walkTimer = 0;
    float laserPause = 0;
    Ogre::Entity* legsEntity = nullptr;
    Ogre::SceneNode* legsNode = nullptr;
    Ogre::Entity* leftPodEntity = nullptr;
    Ogre::SceneNode* leftPodNode = nullptr;
    Ogre::Entity* rightPodEntity = nullptr;
    Ogre::SceneNode* rightPodNode = nullptr;
    bool dropPending = false;
    float dropTimer = 0;
    CTheEnemyBase* droppedEnemy = nullptr;
};
