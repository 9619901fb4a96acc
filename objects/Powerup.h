#pragma once
// Power-ups dropped by destroyed enemies, and the shield barrier one raises.

#include "objects/ObjectBase.h"

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

namespace Ogre {
class SceneNode;
class Entity;
class Light;
class TextureUnitState;
} // namespace Ogre

constexpr int POWERUP_KINDS = 8;

extern const char* const gPowerupMaterials[POWERUP_KINDS];

class CThePowerup : public CCollideableObject {
public:
    CThePowerup();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Puts a power-up of a PowerupKind on the play plane at (x, z); the
    // caller moves it into play afterwards.
    void drop(int powerupKind, float x, float y, float z, bool movingLeft);

    float scale = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    bool bounceSound = false;
    bool movingLeft = false;
    float driftSpeed = 4;
    float fallSpeed = 0;

private:
    void takeEffect();
};

// Takes a power-up from its pool, drops it and makes it active; null when
// all twenty are in play.
CThePowerup* dropPowerup(int powerupKind, float x, float y, float z, bool movingLeft);

class CTheShield : public CCollideableObject {
public:
    CTheShield();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Raises the barrier in front of the ship (fading in); a barrier still
    // up only fades in again.
    void activate();

    bool sized = false;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    Ogre::Light* shieldLight = nullptr;
    float lightRange = 0;
    Ogre::MaterialPtr materials[2]; // "shield1", "shield2"
    Ogre::TextureUnitState* shieldUnits[2] = {};
    bool fadingIn = false;
    bool fadingOut = false; // set when the barrier's time is up
    float alpha = 0;
    float flickerTimer = 0;
    bool flickerState = true; // true shows "shield1"

private:
    void applyFade();
};
