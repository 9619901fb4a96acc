#pragma once
// Flash lights of shots and explosions, and the bonus billboards.

#include "objects/ObjectBase.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

namespace Ogre {
class SceneNode;
class Light;
class BillboardSet;
class TextureUnitState;
} // namespace Ogre

enum LightColour {
    LIGHT_WHITE = 0,
    LIGHT_YELLOW = 1,
    LIGHT_BLUE = 2,
};

extern const Ogre::ColourValue gLightColours[3];

// Flash lights lit now; explosions add none while two are lit.
extern int gActiveLightCount;

class CTheLight : public CNonCollideableObject {
public:
    CTheLight();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Lights a flash at (x, y, z) whose range grows by 3 x rate per tick,
    // holds and shrinks by rate; the caller moves it into play.
    void start(float x, float y, float z, float range, float rate, int colour);

    Ogre::SceneNode* node = nullptr;
    Ogre::Light* light = nullptr;
    float rate = 0;
    float range = 0;
    bool growing = false;
    float holdTimer = 0;

private:
    void applyRange();
};

// Takes a light from its pool, starts it and makes it active; null when
// all three are lit.
CTheLight* startLight(float x, float y, float z, float range, float rate, int colour);

enum BonusKind {
    BONUS_CRASH = 0,   // one enemy brought another down
    BONUS_BEAM = 1,    // a power beam of the ship destroyed five or more
    BONUS_MISSILE = 2, // an enemy missile hit a live enemy
};

constexpr int BONUS_KINDS = 3;

extern const char* const gBonusMaterials[BONUS_KINDS];

class CTheBonus : public CNonCollideableObject {
public:
    CTheBonus();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Shows the billboard half a second later near (x, z); the caller has
    // credited the points and moves it into play.
    void show(int kind, float x, float y, float z);

    std::int32_t bonusKind = 0;
    Ogre::SceneNode* node = nullptr;
    Ogre::BillboardSet* billboardSet = nullptr;
    float timer = 0;
    bool shown = false;
    Ogre::MaterialPtr bonusMaterials[BONUS_KINDS]; // this object's own clones
    Ogre::TextureUnitState* bonusUnits[BONUS_KINDS] = {};
    Ogre::TextureUnitState* unit = nullptr;
    float alpha = 0;
};

// Credits the bonus's points, then takes a billboard from its pool, shows
// it and makes it active; null when the pool is empty (only the picture is
// missing then).
CTheBonus* showBonus(int kind, float x, float y, float z);

// No flash light counted in play.
void resetFlashLights();
