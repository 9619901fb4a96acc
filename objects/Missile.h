#pragma once
// Homing missiles of the enemies and bosses.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

// Missiles launched and not yet deactivated.
extern int gActiveMissileCount;
// Picks one of the two explosion sounds.
extern bool gMissileSoundToggle;

class CTheMissile : public CCollideableObject {
public:
    CTheMissile();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Leaves the launcher straight toward the near edge; the caller moves
    // the missile into play afterwards.
    void launch(float x, float y, float z, CCollideableObject* launcher);

    float scale = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    Ogre::SceneNode* meshNode = nullptr; // holds the entity, so that `node` sits at the nose
    std::int32_t armour = 0;
    CCollideableObject* launcher = nullptr;
    float launchTicks = 0; // ticks since the launch, while it lasts
    bool straightPhase = false;
    bool turning = false;
    float turnTimer = 0;
    Ogre::Vector3 heading = Ogre::Vector3::ZERO;
    Ogre::Vector3 launchHeading = Ogre::Vector3::UNIT_Z;
    bool trailToggle = true;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    float yaw = 0;       // degrees about y; 180 flies toward the near edge
    float targetYaw = 0;

private:
    bool launchOver() const;
    void explode();
    void move();
    void aim();
    void turn();
};

// Takes a missile from its pool, launches it and makes it active; null
// when three are in flight.
CTheMissile* launchMissile(float x, float y, float z, CCollideableObject* launcher);

// No missile counted in play, the sound toggle as at a fresh start.
void resetMissileState();
