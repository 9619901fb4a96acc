#pragma once
// The player's ship.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

class CTheLaser;
class CTheLight;

// Seconds between two pairs of shots, and while rapid fire lasts.
constexpr float HERO_FIRE_INTERVAL = 0.2f;
constexpr float RAPID_FIRE_INTERVAL = 0.05f;

// The ship is flown by a script (the re-entry after a lost life): its own
// update leaves the node alone.
extern bool gHeroScripted;

class CTheHero : public CCollideableObject {
public:
    CTheHero();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Makes the ship ready to fly again; energy is refilled unless kept.
    void rearm(bool keepEnergy);
    // Puts the ship at the start of a level.
    void placeAt(const Ogre::Vector3& where);
    // One step of the bank toward +25 (left) or -25 degrees (right).
    void bankLeft();
    void bankRight();

    std::int32_t energy = 100;
    std::int32_t laserKind = LASER_PLAIN;
    std::int32_t savedLaserKind = LASER_PLAIN;
    bool unharmed = true;
    Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
    float roll = 0;
    bool sized = false;
    bool fireHeld = false;
    std::int32_t beamKills = 0;
    bool soundToggle = false;
    float smokeTimer = 0;
    float fireCooldown = 0;
    float fireInterval = HERO_FIRE_INTERVAL;
    float minX = 0, maxX = 0;
    bool beamActive = false;
    CTheLaser* leftBeam = nullptr;
    CTheLaser* rightBeam = nullptr;
    CTheLight* beamLight = nullptr;
    float beamLightPos[3] = {};
    float speed = 10;
    float scale = 1;
    float gunOffset = 0;
    bool smoking = false;
    bool invulnerable = false;
    float invulnerableTimer = 0;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;

private:
    void takeHit();
    void loseLife();
    void smoke();
    void steer();
    void applyRoll();
    void fire();
    void firePair(int laserKind);
    void startBeam();
    void keepBeamOnGuns();
};
