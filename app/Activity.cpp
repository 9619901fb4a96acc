#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/LevelFlowSteps.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/StateFlags.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>

#include <cstdlib>

namespace {

constexpr float RAPID_FIRE_TICKS = 240;
constexpr float RAPID_FIRE_INTERVAL = 0.05f;
constexpr float SHIELD_TICKS = 420;
constexpr float BLINK_TICKS = 180;
constexpr float DEFAULT_SHAKE_AMPLITUDE = 3;
constexpr float GAME_OVER_PAUSE = 120;

} // namespace

CActivity::CActivity() = default;

void CActivity::reset()
{
    randomFactor = 0.5f + float((std::rand() % 200) / 100);
}

void CActivity::deactivate()
{
}

void CActivity::start(int type, float activityDuration, float startDelay, const void* parameter)
{
    finished = false;
    delay = startDelay;
    duration = activityDuration;
    timed = activityDuration != -1.0f;
    elapsed = 0;
    kind = type;
    setUp(parameter);
}

void CActivity::update()
{
    if (finished || gPaused)
        return;
    if (delay > 0) {
        delay -= gSpeedFactor;
        return;
    }
    runStep();
    if (timed) {
        elapsed += gSpeedFactor;
        if (elapsed > duration)
            finished = true;
    }
}

void CActivity::setUp(const void* parameter)
{
    switch (kind) {
    case ACT_REINFORCE:
        if (gReinforceRunning)
            finished = true;
        else
            gReinforceRunning = true;
        break;
    case ACT_HERO_BLINK:
        gHero->rearm(false);
        gHero->invulnerable = true;
        gHero->invulnerableTimer = BLINK_TICKS;
        gHeroShown = false;
        gHeroBlinkClock = 0;
        gHeroBlinking = true;
        break;
    case ACT_CAMERA_SHAKE: {
        const CShakeParameter* shake = static_cast<const CShakeParameter*>(parameter);
        gShakeTarget = shake ? shake->amplitude : DEFAULT_SHAKE_AMPLITUDE;
        gShakeGrowing = shake ? shake->growing : false;
        if (gShakeRunning) {
            finished = true; // the running shake takes the new target
            break;
        }
        gShakeGrowing = true;
        gShakeRunning = true;
        gShakeSpeed = 1;
        gShakeOffset = 0;
        gShakeAmplitude = 0;
        break;
    }
    case ACT_SCROLL_ACCELERATE:
        value = 0;
        break;
    case ACT_RAPID_FIRE:
        gRapidFireTimer = RAPID_FIRE_TICKS;
        if (gRapidFireActive) {
            finished = true;
            break;
        }
        gRapidFireActive = true;
        gRapidFireCancel = false;
        gHero->fireInterval = RAPID_FIRE_INTERVAL;
        break;
    case ACT_SHIELD:
        gShieldTimer = SHIELD_TICKS;
        if (gShieldActive) {
            finished = true;
            break;
        }
        gShieldActive = true;
        gShield->activate();
        break;
    case ACT_GAME_OVER:
        if (gKeyboard)
            gKeyboard->setEventCallback(nullptr);
        if (gJoystick)
            gJoystick->setEventCallback(nullptr);
        phase[0] = phase[1] = false;
        countdown = GAME_OVER_PAUSE;
        break;
    case ACT_AWARD_SWEEP:
        awardIndex = 0;
        break;
    case ACT_LEVEL_INTRO:
        setUpLevelIntro(*this);
        break;
    case ACT_PLACE_FORMATION:
        setUpPlaceFormation(*this, static_cast<const int*>(parameter));
        break;
    default:
        break;
    }
}

void CActivity::runStep()
{
    switch (kind) {
    case ACT_LEVEL_INTRO:
        stepLevelIntro(*this);
        break;
    case ACT_PLACE_FORMATION:
        stepPlaceFormation(*this);
        break;
    default:
        break;
    }
}

CActivity* startActivity(int type, float duration, float delay, const void* parameter)
{
    CObjectNode* node = gObjectLists[LIST_ACTIVITIES]->takeNext();
    if (!node)
        return nullptr;
    CActivity* activity = static_cast<CActivity*>(node->nonCollideable());
    activity->start(type, duration, delay, parameter);
    gActiveNonCollideables->moveIn(node);
    return activity;
}

void clearActivityFlags()
{
    gPageSwapRunning = false;
    gShakeRunning = false;
    gShieldActive = false;
    gRapidFireCancel = false;
    gRapidFireActive = false;
    gHeroBlinking = false;
    gLevelTimerRunning = false;
    gSavingIndicatorRunning = false;
    gReinforceRunning = false;
    gDiveNearMode = false;
    gLevelAdvancing = false;
    gDiveScheduled = false;
    gNextLevel = -1;
}
