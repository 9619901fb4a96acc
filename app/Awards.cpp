#include "app/Awards.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "app/ActivityState.h"
#include "app/LevelDefinition.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>

int gPowerupsReleased = 0;
int gBonusDrops = 0;
int gBonusPickups = 0;
int gBonusEvents = 0;
bool gLostLife = false;
float gLevelTimerTicks = 0;
bool gLevelTimerStopped = false;

std::vector<int> gAwardQueue;
bool gAwardReady = true; // waiting, with nothing queued
bool gAwardSlidingIn = false, gAwardSpinning = false, gAwardSlidingOut = false;
float gAwardPhaseTicks = 0;
bool gAwardListenerAdded = false;
int gAwardDelayFrames = 0;
bool gMusicDucking = false;
float gDuckVolume = 0;
bool gAwardSoundToggle = false;
float gAwardShieldScale = 0;
float gAwardShieldX = 0, gAwardSlide = 0, gAwardShieldY = 0;
float gAwardTilt = 0, gAwardSpinStart = 0;

CAchievementsFrameListener* gAchievementsListener = nullptr;

namespace {

constexpr float QUICK_LEVEL_SECONDS = 180;
constexpr float QUICK_BOSS_SECONDS = 300;
constexpr int FULL_ENERGY = 100;
constexpr int FIRST_DISPLAY_DELAY = 10;
constexpr float SHIELD_HEIGHT = 470;
constexpr float SHIELD_NEARER = 100; // than the camera's depth
constexpr float SLIDE_IN_SECONDS = 0.1f;
constexpr float SPIN_SECONDS = 4.1f;
constexpr float SLIDE_OUT_SECONDS = 0.2f;
constexpr float AWARD_SPIKE_LIMIT = 20;

bool lostNoLifeInLevel() { return gLevelLivesDelta >= 0; }

bool quickTimer(float seconds)
{
    gLevelTimerStopped = true;
    return gLevelTimerTicks <= seconds * gTicksPerSecond;
}

// A level end counts for the streak once the camera has arrived at the
// next level, and not on a group's first level.
bool countedLevelEnd()
{
    return gCameraPos.z == gScrollTargetZ && gLevel != 10 * gLevelGroup - 9;
}

// The no-loss streak counts level ends reached without losing a life; it
// lives in the profile record and carries over from game to game. A lost
// life is taken into account only at a counted level end: the award sweep
// checks the streak while the camera still scrolls, and a loss it consumed
// there would let the arrival count the level all the same.
bool streakReaches(int n, int target)
{
    if (n == AWARD_STREAK_10 && !awardHeld(AWARD_STREAK_3))
        return false;
    if (!countedLevelEnd())
        return false;
    if (gLostLife) {
        gLostLife = false;
        gProfileStore->setNoLossStreak(0);
        return false;
    }
    int streak = gProfileStore->noLossStreak() + 1;
    gProfileStore->setNoLossStreak(streak);
    return streak == target;
}

bool awardEarned(int n)
{
    switch (n) {
    case AWARD_FLAWLESS:
        return gHero->unharmed && gHero->energy == FULL_ENERGY && lostNoLifeInLevel();
    case AWARD_QUICK_LEVEL:
        return quickTimer(QUICK_LEVEL_SECONDS);
    case AWARD_ALL_POWERUPS:
        return gPowerupsReleased > 0 && gPowerupsReleased == gPowerupsCollected;
    case AWARD_FIVE_BONUSES:
        return gBonusEvents == 5;
    case AWARD_POINTS_HARVEST:
        return gBonusDrops > 9 && gLevelAdvancing && gBonusDrops == gBonusPickups;
    case AWARD_STREAK_3:
        return streakReaches(n, 3);
    case AWARD_STREAK_10:
        return streakReaches(n, 10);
    case AWARD_QUICK_BOSS:
        return isBossLevel(gLevel) && quickTimer(QUICK_BOSS_SECONDS);
    default:
        return false;
    }
}

void grant(int n)
{
    gLevelScore += AWARD_POINTS;
    updateHud();
    gLevelAwards[n] = true;
    gMusicDucking = true;
    gDuckVolume = float(gMusicVolume);
    gAwardQueue.push_back(n);
    gAwardListenerAdded = false;
    gAwardReady = true;
    gAwardSlidingIn = false;
}

void placeShield(float x)
{
    gAwardShieldNode->setPosition(x, gAwardShieldY, gCameraPos.z + SHIELD_NEARER);
}

void orientShield(float spinDegrees)
{
    gAwardShieldNode->setOrientation(
        gAwardShieldOrientation * Ogre::Quaternion(Ogre::Degree(spinDegrees), Ogre::Vector3::UNIT_Z)
        * Ogre::Quaternion(Ogre::Degree(gAwardTilt), Ogre::Vector3::UNIT_X));
}

void growShield()
{
    if (gAwardShieldScale < gAwardShieldFullScale)
        gAwardShieldScale += 30 * gSpeedFactor;
    else
        gAwardShieldScale = gAwardShieldFullScale;
    gAwardShieldNode->setScale(Ogre::Vector3(gAwardShieldScale));
}

void shrinkShield()
{
    if (gAwardShieldScale > 0)
        gAwardShieldScale -= 20 * gSpeedFactor;
    else
        gAwardShieldScale = 0;
    gAwardShieldNode->setScale(Ogre::Vector3(gAwardShieldScale));
}

// Moves the phase on once `seconds` have passed in it; true when it did.
bool phaseOver(float seconds)
{
    if (gAwardPhaseTicks >= seconds * gTicksPerSecond) {
        gAwardPhaseTicks = 0;
        return true;
    }
    gAwardPhaseTicks += gSpeedFactor;
    return false;
}

void slideIn()
{
    placeShield(gAwardShieldX + gAwardSlide * gAwardPhaseTicks / (SLIDE_IN_SECONDS * gTicksPerSecond));
    if (gAwardPhaseTicks >= SLIDE_IN_SECONDS * gTicksPerSecond) {
        placeShield(gAwardShieldX + gAwardSlide);
        gAwardSlidingIn = false;
        gAwardSpinning = true;
    }
    phaseOver(SLIDE_IN_SECONDS);
}

void spin()
{
    orientShield(gAwardSpinStart + 40 * gAwardPhaseTicks / (SPIN_SECONDS * gTicksPerSecond));
    placeShield(gAwardShieldX + gAwardSlide + gCameraPos.x - 400);
    if (gAwardPhaseTicks >= SPIN_SECONDS * gTicksPerSecond) {
        gAwardShieldX += gAwardSlide;
        gAwardSpinning = false;
        gAwardSlidingOut = true;
    }
    phaseOver(SPIN_SECONDS);
}

void slideOut()
{
    placeShield(gAwardShieldX - gAwardSlide * gAwardPhaseTicks / (SLIDE_OUT_SECONDS * gTicksPerSecond));
    if (gAwardPhaseTicks >= SLIDE_OUT_SECONDS * gTicksPerSecond) {
        placeShield(0);
        gAwardSlidingOut = false;
        gAwardReady = true;
    }
    phaseOver(SLIDE_OUT_SECONDS);
    shrinkShield();
}

void animateShield()
{
    if (!gAwardSlidingOut)
        growShield();
    if (gAwardSlidingIn)
        slideIn();
    else if (gAwardSpinning)
        spin();
    else if (gAwardSlidingOut)
        slideOut();
}

void endDisplay()
{
    gStateSwitch.stopSide(gAchievementsListener);
    hideAchievementDisplay();
    startActivity(ACT_MUSIC_RESUME, -1, 0);
}

void showFromQueue()
{
    if (!gAwardListenerAdded) {
        gStateSwitch.startSide(gAchievementsListener);
        gAwardListenerAdded = true;
        gAwardDelayFrames = FIRST_DISPLAY_DELAY;
    }
    gAwardReady = false;
    showNextAchievement();
}

} // namespace

bool awardHeld(int n)
{
    return gProfileStore->current.awards[n] != 0 || gLevelAwards[n];
}

void armAchievement(int n)
{
    switch (n) {
    case AWARD_QUICK_LEVEL:
    case AWARD_QUICK_BOSS:
        startActivity(ACT_LEVEL_TIMER, -1, 0);
        break;
    case AWARD_ALL_POWERUPS:
        gPowerupsReleased = 0;
        gPowerupsCollected = 0;
        break;
    case AWARD_POINTS_HARVEST:
        gBonusDrops = 0;
        gBonusPickups = 0;
        break;
    default:
        break;
    }
}

void awardAchievement(int n)
{
    if (n < 0 || n >= LEVEL_AWARD_FLAGS || awardHeld(n))
        return;
    if (awardEarned(n))
        grant(n);
}

void startAwardSweep()
{
    startActivity(ACT_AWARD_SWEEP, -1, 0);
}

void stepAchievementDisplay()
{
    if (gAwardReady) {
        if (gAwardQueue.empty())
            endDisplay();
        else
            showFromQueue();
    } else if (gAwardDelayFrames > 0) {
        --gAwardDelayFrames;
    } else if (gMusicDucking) {
        duckMusic();
    } else {
        animateShield();
    }
}

void showNextAchievement()
{
    int n = gAwardQueue.back();
    gAwardQueue.pop_back();
    gAwardShieldEntity->setMaterialName("a" + std::to_string(n));
    gAwardTilt = -5;
    gAwardSpinStart = 10;
    orientShield(gAwardSpinStart);
    gAwardShieldNode->scale(0, 0, 0);
    gAwardShieldX = gCorridorWidth;
    gAwardSlide = gCamera->getAspectRatio() >= 1.34f ? -160 : -240;
    gAwardShieldY = SHIELD_HEIGHT;
    placeShield(gAwardShieldX);
    gAwardShieldScale = 0;
    gAwardPhaseTicks = 0;
    // A grant during the slide-out of the previous award must not leave
    // that phase set: the new shield would never grow.
    gAwardSlidingIn = true;
    gAwardSpinning = false;
    gAwardSlidingOut = false;
    if (!gAwardShieldNode->isInSceneGraph())
        gRootNode->addChild(gAwardShieldNode);
    playEffect(gAwardSoundToggle ? EFFECT_AWARD_2 : EFFECT_AWARD_1);
    gAwardSoundToggle = !gAwardSoundToggle;
}

void hideAchievementDisplay()
{
    if (gAwardShieldNode && gAwardShieldNode->getParent())
        gAwardShieldNode->getParent()->removeChild(gAwardShieldNode);
    gAwardQueue.clear();
    gAwardListenerAdded = false;
    gBonusEvents = 0;
    // gLostLife stays: only the streak check (and a new game) may clear it,
    // or a display ending between a lost life and the level end would let
    // that level count for the streak.
}

namespace {

void stopAchievementDisplay()
{
    gStateSwitch.stopSide(gAchievementsListener);
    hideAchievementDisplay();
    gAwardReady = true;
    gAwardSlidingIn = gAwardSpinning = gAwardSlidingOut = false;
    gMusicDucking = false;
}

} // namespace

void endAchievementDisplay()
{
    stopAchievementDisplay();
    if (CSound* track = currentMusicTrack())
        track->stop();
}

// Without a current track (a beaten boss's music has stopped) the fade
// runs its time all the same and leaves the music alone; it must end, or
// the display would wait for it for ever.
void duckMusic()
{
    CSound* track = currentMusicTrack();
    if (gDuckVolume > 0) {
        gDuckVolume = std::max(0.0f, gDuckVolume - 3 * gSpeedFactor);
        if (track)
            track->setVolume(int(gDuckVolume));
    } else {
        if (track)
            track->pause();
        gMusicDucking = false;
    }
}

void suspendAchievementDisplay()
{
    gStateSwitch.stopSide(gAchievementsListener);
}

void resumeAchievementDisplay()
{
    if (gAwardListenerAdded && !gStateSwitch.sideRunning(gAchievementsListener))
        gStateSwitch.startSide(gAchievementsListener);
}

void CAchievementsFrameListener::enter()
{
    clock.restart();
    previousTicks = gFrameTicks;
}

bool CAchievementsFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    float ticks = ticksFor(event.timeSinceLastFrame);
    float limited = spikeLimited(ticks, previousTicks, AWARD_SPIKE_LIMIT);
    previousTicks = ticks;
    if (gKeyboard)
        gKeyboard->capture();
    if (gJoystick && !gKeyboardControl)
        gJoystick->capture();
    // A display that ended in a step has taken this listener away.
    runTicks(clock, limited, stepAchievementDisplay, [] { return gAwardListenerAdded; });
    return true;
}

// The music is the state switch's: a new game or the title fades it.
void resetAwards()
{
    stopAchievementDisplay();
    gPowerupsReleased = 0;
    gBonusDrops = 0;
    gBonusPickups = 0;
    gLostLife = false;
    gLevelTimerTicks = 0;
    gLevelTimerStopped = false;
    gAwardPhaseTicks = 0;
    gAwardDelayFrames = 0;
    gDuckVolume = 0;
    gAwardSoundToggle = false;
    gAwardShieldScale = 0;
    gAwardShieldX = gAwardSlide = gAwardShieldY = 0;
    gAwardTilt = gAwardSpinStart = 0;
}
