#pragma once
// The nine enemy kinds: each gives the shared base its body, its weapon and
// its special behaviour.

#include "objects/Enemies.h"

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

#include <string>

namespace Ogre {
class AnimationState;
class TextureUnitState;
} // namespace Ogre

// Kind 5's body while its beam charges: calm, glowing, white-hot.
extern const std::string gEnemy5Materials[3];

class CTheEnemy1 : public CTheEnemyBase {
public:
    CTheEnemy1();
    void reset() override;
    void update() override;
    void fire() override;
};

// Kinds 2 and 6 carry a timed shield with a glow on the floor below it.
class CShieldedEnemy : public CTheEnemyBase {
public:
    void onReset() override;
    void onActivate() override;
    void onDeactivate() override;
    void fire() override;

    // The tick of kinds 2 and 6: the shield's cycle, then the shared tick.
    void updateShielded();

    bool shieldUp = false;
    Ogre::Entity* shieldEntity = nullptr;
    Ogre::SceneNode* shieldNode = nullptr;
    Ogre::Entity* glowEntity = nullptr;
    Ogre::SceneNode* glowNode = nullptr;
    Ogre::MaterialPtr shieldMaterial; // this enemy's own clones
    Ogre::MaterialPtr glowMaterial;
    Ogre::TextureUnitState* shieldUnit = nullptr;
    Ogre::TextureUnitState* glowUnit = nullptr;
    bool fadingIn = false, fadingOut = false;
    float shieldAlpha = 0;
    float shieldTimer = 0;
    float shieldDownTime = 0, shieldUpTime = 0;

protected:
    // Builds body, shield and glow; called by the kinds' reset.
    void buildShielded(const char* material, const char* shieldMesh, float shieldWidth, float shieldZ);
    // A contact that the shield stops; kind 6 turns the ship's shots back.
    virtual void blockedHit() {}
    bool stopHit() override;
    void takeRam() override;
    void takeCrash() override;
    void takeShot() override;
    bool firesFlyingIn() const override;

private:
    void cycleShield();
    void showShieldAlpha();
    void attachClones();
};

class CTheEnemy2 : public CShieldedEnemy {
public:
    CTheEnemy2();
    void reset() override;
    void update() override;
};

class CTheEnemy3 : public CTheEnemyBase {
public:
    CTheEnemy3();
    void reset() override;
    void update() override;
    void onReset() override;
    void onActivate() override;
    void fire() override;

    float missileInterval = 0;
    float missileTimer = 0;
    float laserPause = 0;
};

class CTheEnemy4 : public CTheEnemyBase {
public:
    CTheEnemy4();
    void reset() override;
    void update() override;
    void fire() override;
};

class CTheEnemy5 : public CTheEnemyBase {
public:
    CTheEnemy5();
    void reset() override;
    void update() override;
    void fire() override;
    bool charge(bool restart) override;

    std::int32_t chargeStage = 0;
    float stageTimer = 0;

private:
    void showStage();
};

class CTheEnemy6 : public CShieldedEnemy {
public:
    CTheEnemy6();
    void reset() override;
    void update() override;

    float deflection[3] = {}; // the heading a turned-back shot is given

protected:
    void blockedHit() override;
    void shotThrough() override;
};

class CTheEnemy7 : public CTheEnemyBase {
public:
    CTheEnemy7();
    void reset() override;
    void update() override;
    void trigger() override;
    void onActivate() override;
    void fire() override {}

    void updateBlade();

    Ogre::AnimationState* wingsAnimation = nullptr;
    float animLength = 0, animRate = 0;
    bool armed = false, animDone = false, swordPlayed = false;
};

class CTheEnemy8 : public CTheEnemyBase {
public:
    CTheEnemy8();
    void reset() override;
    void update() override;
    void trigger() override;
    void onActivate() override;
    void fire() override {}

    void checkHop();

    bool armed = false;
};

class CTheEnemy9 : public CTheEnemyBase {
public:
    CTheEnemy9();
    void reset() override;
    void update() override;
    void trigger() override;
    void onReset() override;
    void onActivate() override;
    void onDeactivate() override;
    void fire() override;

    void checkFlip();
    void aimTurret();

    Ogre::Entity* turretEntity = nullptr;
    Ogre::SceneNode* turretNode = nullptr;
    bool armed = false;
};
