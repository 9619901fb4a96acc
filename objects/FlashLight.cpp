/*
 * Runs two pooled effects, flash lights and bonus billboards. Both keep their scene node between
 * uses: reset builds what is missing, start or show sets up one run, update steps it and sets
 * finished at its end, and deactivate takes the node out of the scene. Durations are given in
 * seconds and turned into ticks with gTicksPerSecond, while gSpeedFactor scales each step. Lights
 * share gActiveLightCount, which start raises and deactivate lowers, so the two calls must stay
 * paired.
 */
#include "objects/FlashLight.h"
#include "app/DrawnPoses.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PoolStart.h"
#include "app/TextConversion.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/FadeMaterials.h"
#include "objects/Hero.h"
#include "objects/SceneParts.h"

#include <OgreBillboardSet.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

// Indexed directly by the LightColour values, so the order must match that enum; start does not
// check the index.
const Ogre::ColourValue gLightColours[3] = {Ogre::ColourValue(1, 1, 1, 1), Ogre::ColourValue(1, 1, 0, 1),
                                            Ogre::ColourValue(0, 0, 1, 1)};
int gActiveLightCount = 0;
const char* const gBonusMaterials[BONUS_KINDS] = {"b1", "b2", "b3"};

namespace {

constexpr float LIGHT_OVERSHOOT = 300; // a flash grows this far past gFlashRange
constexpr float LIGHT_HOLD_SECONDS = 0.1f;

constexpr float BONUS_SCALE = 1.7f;
constexpr int BONUS_BILLBOARDS = 20;
constexpr int BONUS_POINTS[BONUS_KINDS] = {1000, 1000, 2000};
constexpr float BONUS_MIN_X = 128, BONUS_MAX_X = 672;
constexpr float BONUS_DEPTH_REACH = 200; // from the camera's depth
constexpr float BONUS_DELAY_SECONDS = 0.5f;
constexpr float BONUS_FADE_RATE = 0.05f;

} // namespace

CTheLight::CTheLight() = default;

void CTheLight::reset()
{
    if (!node)
        node = gSceneManager->createSceneNode();
    if (!light) {
        light = gSceneManager->createLight();
        light->setType(Ogre::Light::LT_POINT);
        node->attachObject(light);
    }
    light->setVisible(false);
}

void CTheLight::start(float x, float y, float z, float startRange, float startRate, int colour)
{
    ++gActiveLightCount;
    finished = false;
    growing = true;
    range = startRange;
    rate = startRate;
    holdTimer = 0;
    applyRange();
    node->setPosition(x, y, z);
    attachToRoot(node);
    light->setDiffuseColour(gLightColours[colour]);
    light->setSpecularColour(gLightColours[colour]);
    light->setVisible(true);
}

// Three phases run in turn: growth until gFlashRange + 300, a hold of a tenth of a second, then
// shrinking to zero. With rate 10 and a speed factor of 1 the range gains 30 a tick and later
// loses 10, so the flash flares up quickly and dies away slowly.
void CTheLight::update()
{
    if (growing) {
        range += rate * 3 * gSpeedFactor;
        if (range >= gFlashRange + LIGHT_OVERSHOOT)
            growing = false;
    } else if (holdTimer < LIGHT_HOLD_SECONDS * gTicksPerSecond) {
        holdTimer += gSpeedFactor;
    } else {
        range -= rate * gSpeedFactor;
        if (range <= 0) {
            // An overshoot below zero is cut off here, because applyRange hands the range to the
            // light right afterwards.
            range = 0;
            finished = true;
        }
    }
    applyRange();
}

void CTheLight::deactivate()
{
    --gActiveLightCount;
    // The ship moves its beam's light only while that light is lit.
    if (gHero && gHero->beamLight == this)
        gHero->beamLight = nullptr;
    light->setVisible(false);
    detachFromRoot(node);
}

void CTheLight::applyRange()
{
    light->setAttenuation(range, 1, gLightAttenuationLinear, gLightAttenuationQuadratic);
}

CTheLight* startLight(float x, float y, float z, float range, float rate, int colour)
{
    return startFromPool<CTheLight>(LIST_LIGHTS,
                                    [&](CTheLight* light) { light->start(x, y, z, range, rate, colour); });
}

CTheBonus::CTheBonus() = default;

// Each billboard fades its own clone of the kind's material, so that two
// bonuses of one kind fade independently.
void CTheBonus::reset()
{
    // The clones are made once, together with the node. The object's id goes into each clone's
    // name because material names must be unique.
    if (!node) {
        node = gSceneManager->createSceneNode();
        node->setScale(BONUS_SCALE, BONUS_SCALE, BONUS_SCALE);
        for (int k = 0; k < BONUS_KINDS; ++k) {
            Ogre::MaterialPtr source = materialOrStandIn(gBonusMaterials[k]);
            bonusMaterials[k] = source->clone(gBonusMaterials[k] + toString(id));
            // The unit has to come from the clone, since a unit of the source would not fade this
            // object's billboard.
            bonusUnits[k] = fadeUnitOf(bonusMaterials[k]);
        }
    }
    if (!billboardSet) {
        billboardSet = gSceneManager->createBillboardSet(BONUS_BILLBOARDS);
        node->attachObject(billboardSet);
    } else {
        billboardSet->clear();
    }
}

void CTheBonus::show(int kind, float x, float, float z)
{
    finished = false;
    bonusKind = kind;
    shown = false;
    // A bonus earned near the edge is pulled inward: x = 50 becomes 128 and x = 700 becomes 672.
    // The height passed in is ignored, and the node is put at y = 1.
    x = std::clamp(x, BONUS_MIN_X, BONUS_MAX_X);
    z = std::clamp(z, gCameraPos.z - BONUS_DEPTH_REACH, gCameraPos.z + BONUS_DEPTH_REACH);
    billboardSet->setMaterial(bonusMaterials[kind]);
    billboardSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
    timer = BONUS_DELAY_SECONDS * gTicksPerSecond;
    // The previous run may have left this unit at alpha 0, so it is made opaque again before the
    // billboard appears.
    alpha = 1;
    unit = bonusUnits[kind];
    setFadeAlpha(unit, alpha);
    node->setPosition(x, 1, z);
    // Taken from the pool while still shown, it moves to its new place.
    snapDrawnPose(node);
}

// One timer serves twice: first it counts the half second before the billboard is attached, then a
// full second at full alpha. After that the alpha falls by 0.05 a tick at a speed factor of 1,
// about 20 ticks from 1 to 0.
void CTheBonus::update()
{
    if (!shown) {
        timer -= gSpeedFactor;
        if (timer <= 0) {
            shown = true;
            timer = gTicksPerSecond;
            attachToRoot(node);
            playEffect(EFFECT_BONUS);
        }
    }
    if (!shown)
        return;
    if (timer > 0) {
        timer -= gSpeedFactor;
    } else {
        alpha -= BONUS_FADE_RATE * gSpeedFactor;
        if (alpha <= 0) {
            alpha = 0;
            finished = true;
        }
    }
    setFadeAlpha(unit, alpha);
}

void CTheBonus::deactivate()
{
    billboardSet->clear();
    detachFromRoot(node);
}

// The points are the player's whatever the picture pool holds.
CTheBonus* showBonus(int kind, float x, float y, float z)
{
    gLevelScore += BONUS_POINTS[kind];
    updateHud();
    return startFromPool<CTheBonus>(LIST_BONUSES, [&](CTheBonus* bonus) { bonus->show(kind, x, y, z); });
}

void resetFlashLights()
{
    // Clears the count without touching the lights themselves. Call it once they have left play,
    // since a later deactivate would take the count below zero.
    gActiveLightCount = 0;
}
