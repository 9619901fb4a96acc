/*
 * Starts and steps the pooled timed events of the game. startActivity takes an object from the
 * pool and calls start, which stores the timing and runs setUp at once; later calls of update
 * count down the delay and then run the step for the stored kind. A set-up can refuse a start by
 * setting finished, for instance when a shared flag shows that the same event is already running.
 * Those flags and many working values are globals, which clearActivityFlags partly resets before a
 * new game.
 */
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/AwardDisplay.h"
#include "app/AwardSteps.h"
#include "app/Awards.h"
#include "app/CombatSteps.h"
#include "app/FadeSteps.h"
#include "app/GameStates.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelState.h"
#include "app/MenuAnimationSteps.h"
#include "app/MusicSteps.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PoolStart.h"
#include "app/SaveFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "menu/MainMenu.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"

#include <Overlay/OgreOverlay.h>
#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdlib>

namespace {

// Lengths in ticks. Starting the power-up again sets its timer back to the full length and does
// not add to it: with 100 ticks of rapid fire left, a new start gives 240, not 340.
constexpr float RAPID_FIRE_TICKS = 240;
constexpr float SHIELD_TICKS = 420;
constexpr float BLINK_TICKS = 180;
constexpr float DEFAULT_SHAKE_AMPLITUDE = 3;
constexpr float DIVE_NEAR_WINDOW = 55;
constexpr int LAST_ROW = 3;
constexpr int LAST_COLUMN = 9;

// A start during a level advance or while another dive is scanning ends at once. The scan
// direction flips only after that test, so a refused start does not use up a turn.
void setUpDive(CActivity& a)
{
    if (gLevelAdvancing || gDiveScheduled) {
        a.finished = true;
        gDiveCountdown = gDiveInterval; // the next dive comes a full interval later
        return;
    }
    gDiveScheduled = true;
    gDiveBackScan = !gDiveBackScan;
    a.window = DIVE_NEAR_WINDOW;
    a.row = gDiveBackScan ? LAST_ROW : 0;
    // In a corridor 400 wide, a hero at x 250 is past the middle at 200, so the scan starts at
    // column 9; at exactly 200 it starts at column 0.
    gDiveLeftward = gHero->position[0] > gCorridorWidth / 2;
    a.column = gDiveLeftward ? LAST_COLUMN : 0;
    // With the camera at z 300, near mode needs a hero z below 250. It overrides the row chosen
    // above and clears gDiveBackScan, which the next accepted dive then flips to true.
    gDiveNearMode = gHero->position[2] < gCameraPos.z - 50;
    if (gDiveNearMode) {
        gDiveBackScan = false;
        a.row = 0;
    }
}

void setUpAdvance(CActivity& a)
{
    if (gLevelAdvancing) {
        a.finished = true;
        return;
    }
    if (!awardHeld(AWARD_POINTS_HARVEST))
        armAchievement(AWARD_POINTS_HARVEST);
    // Set before the activities below are started, since a dive or a second advance tests it in
    // its own set-up.
    gLevelAdvancing = true;
    int next = gLevel + 1;
    if (!isBossLevel(next)) {
        // The address of a local is enough here: setUp hands it on during this call, and CActivity
        // has no field that keeps it.
        startActivity(ACT_PLACE_FORMATION, -1, 0, &next);
    } else {
        defineLevel(next); // a boss level places no formation
        // What is brought in during the advance belongs to the next level.
        gNextLevel = next;
        gNextLevelInGroup = gLevelInGroup + 1;
    }
    startActivity(ACT_EXTRA_ENEMIES, -1, 0);
}

// Extras of an earlier run may still be in play: they keep their slots and
// are counted, so that the count falls to 0 exactly when the last of them
// leaves and no newer enemy is put into a slot still in use.
void setUpExtraEnemies(const bool* bossAfterwards)
{
    gExtraBossNext = bossAfterwards ? *bossAfterwards : false;
    gExtraAlive = 0;
    for (CTheEnemyBase* slot : gExtraSlots)
        if (slot)
            gExtraAlive += 1;
    gExtraFirstAidDropped = false;
    gExtraLifeDropped = false;
    // Only the count of started extras goes back to 0: with two slots still filled, the new run
    // begins with 0 started and 2 alive.
    gExtrasStarted = 0;
    gExtraLimit = EXTRA_SLOTS;
}

void setUpMusicResume(CActivity& a)
{
    a.value = 0;
    CSound* track = currentMusicTrack();
    if (!track)
        return;
    track->resume();
    if (track->getVolume() == gMusicVolume)
        a.finished = true;
}

void setUpLevelComplete(CActivity& a)
{
    endPlayerControl();
    // Pooled objects are used again and start does not clear phase, so flags left by an earlier
    // activity are removed here.
    for (bool& flag : a.phase)
        flag = false;
    a.alpha = 0;
    setUnitAlpha(gCompletionPlaneUnit, 0);
    startActivity(ACT_MUSIC_STOP, -1, 0);
}

void setUpFadeOut(CActivity& a, const int* action)
{
    a.holdBlack = true;
    a.fadeAction = action ? *action : FADE_TO_TITLE;
    if (a.fadeAction == FADE_START_GAME) {
        clearHudCaptions();
        if (gMainMenu)
            gMainMenu->hideGameStartDocuments();
    }
    // The material unit keeps the alpha of the last fade, so it is set to clear before the overlay
    // is shown. setUpFadeIn does the same with 1, full black.
    a.alpha = 0;
    setUnitAlpha(gFadeUnit, 0);
    gFadeOverlay->show();
}

void setUpFadeIn(CActivity& a, const int* action)
{
    a.fadeAction = action ? *action : FADE_TO_TITLE;
    a.alpha = 1;
    setUnitAlpha(gFadeUnit, 1);
    gFadeOverlay->show();
}

// Needs gSavingNode to exist already. The billboard belongs to its set; the returned pointer is
// kept for changing its colour and alpha.
Ogre::Billboard* makeIndicatorBillboard(const char* material)
{
    Ogre::BillboardSet* set = gSceneManager->createBillboardSet(20);
    set->setMaterialName(material);
    Ogre::Billboard* billboard = set->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
    gSavingNode->attachObject(set);
    return billboard;
}

void buildSavingIndicator()
{
    gSavingNode = gSceneManager->createSceneNode();
    gSavingBillboard = makeIndicatorBillboard("saving");
    gFloppyBillboard = makeIndicatorBillboard("floppy");
    // Object 0 has to be the "saving" set, which is why that one is attached first. A box 50 wide
    // gives a scale of 2, so the set becomes 100 units wide; the floppy set is scaled by the same
    // factor.
    Ogre::BillboardSet* saving = static_cast<Ogre::BillboardSet*>(gSavingNode->getAttachedObject(0));
    gSavingNode->setScale(Ogre::Vector3(100 / saving->getBoundingBox().getSize().x));
}

// The level is committed and written whatever the picture does: a second
// indicator only refuses to show a second picture.
void setUpSavingIndicator(CActivity& a)
{
    // Cleared before the save listener starts, because the listener sets it once the profile is
    // written; the other order could wipe out the news of a finished save.
    gSaveFinished = false;
    gStateSwitch.startSide(gSaveListener);
    if (gSavingIndicatorRunning) {
        a.finished = true;
        return;
    }
    gSavingIndicatorRunning = true;
    a.showsPicture = true;
    gSavingAlpha = 0;
    a.phase[0] = true; // fading in
    a.value = 0;
    if (!gSavingNode)
        buildSavingIndicator();
    const Ogre::ColourValue clear(1, 1, 1, gSavingAlpha);
    gSavingBillboard->setColour(clear);
    gFloppyBillboard->setColour(clear);
    // OGRE throws when a node that already has a parent is added again, so only a detached node is
    // added.
    if (!gSavingNode->isInSceneGraph())
        gRootNode->addChild(gSavingNode);
}

} // namespace

CActivity::CActivity() = default;

void CActivity::reset()
{
    randomFactor = 0.5f + float((std::rand() % 200) / 100);
}

// Takes the activity's picture out of the scene without destroying it, so a later start can show
// the same node again. The parent test skips a node that is not under gRootNode.
void CActivity::deactivate()
{
    Ogre::SceneNode* shown = nullptr;
    // A refused second indicator leaves the running one's picture alone.
    if (kind == ACT_SAVING_INDICATOR && showsPicture)
        shown = gSavingNode;
    else if (kind == ACT_LEVEL_COMPLETE)
        shown = gCompletionPlaneNode;
    if (shown && shown->getParent() == gRootNode)
        gRootNode->removeChild(shown);
}

// setUp runs here even when there is a start delay, so shared flags are taken before the delay has
// passed. finished and showsPicture are reset first because setUp may set them to true.
void CActivity::start(int type, float activityDuration, float startDelay, const void* parameter)
{
    finished = false;
    delay = startDelay;
    duration = activityDuration;
    timed = activityDuration != -1.0f;
    elapsed = 0;
    kind = type;
    showsPicture = false;
    setUp(parameter);
}

// Delay and duration both stand still during a pause. At a gSpeedFactor of 1, a delay of 3 uses up
// three calls and the fourth runs the first step; a duration of 2 then gives three steps, since 3
// is the first elapsed value above 2.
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
    case ACT_DIVE:
        setUpDive(*this);
        break;
    case ACT_ADVANCE:
        setUpAdvance(*this);
        break;
    case ACT_REINFORCE:
        if (gReinforceRunning)
            finished = true;
        else
            gReinforceRunning = true;
        break;
    // There is no test for a running blink: a new start restarts the clock and sets the
    // invulnerability to the full 180 ticks again.
    case ACT_HERO_BLINK:
        gHero->rearm(false);
        gHero->invulnerable = true;
        gHero->invulnerableTimer = BLINK_TICKS;
        gHeroShown = false;
        gHeroBlinkClock = 0;
        gHeroBlinking = true;
        break;
    case ACT_EXTRA_ENEMIES:
        setUpExtraEnemies(static_cast<const bool*>(parameter));
        break;
    case ACT_LEVEL_TIMER:
        if (gLevelTimerRunning) {
            finished = true;
            break;
        }
        gLevelTimerTicks = 0;
        gLevelTimerStopped = false;
        gLevelTimerRunning = true;
        break;
    case ACT_MUSIC_NEXT:
    case ACT_MUSIC_PAUSE:
    case ACT_MUSIC_STOP:
        value = float(gMusicVolume);
        break;
    case ACT_MUSIC_RESUME:
        setUpMusicResume(*this);
        break;
    case ACT_CAMERA_SHAKE: {
        const CShakeParameter* shake = static_cast<const CShakeParameter*>(parameter);
        gShakeTarget = shake ? shake->amplitude : DEFAULT_SHAKE_AMPLITUDE;
        gShakeGrowing = shake ? shake->growing : false;
        if (gShakeRunning) {
            finished = true; // the running shake takes the new target
            break;
        }
        // Read only when no shake runs, so a running one keeps its stored position. Growth is
        // forced on because the amplitude starts at 0; the parameter's growing value matters only
        // to a shake already running.
        gCameraPos = gCameraNode->getPosition();
        gShakeGrowing = true;
        gShakeRunning = true;
        gShakeSpeed = 1;
        gShakeOffset = 0;
        gShakeAmplitude = 0;
        break;
    }
    // Keeps the orientation and the camera's y and z, but not x. They are read at the start,
    // before any delay.
    case ACT_SAVE_CAMERA:
        savedOrientation = gCameraNode->getOrientation();
        origin.y = gCameraNode->getPosition().y;
        origin.z = gCameraNode->getPosition().z;
        clock = 0;
        break;
    case ACT_SCROLL_ACCELERATE:
        value = 0;
        break;
    case ACT_RAPID_FIRE:
        // Refilled before the running test, so that a refused start still prolongs the running
        // one. The shield below works the same way.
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
    case ACT_LEVEL_COMPLETE:
        setUpLevelComplete(*this);
        break;
    case ACT_FADE_OUT:
        setUpFadeOut(*this, static_cast<const int*>(parameter));
        break;
    case ACT_FADE_IN:
        setUpFadeIn(*this, static_cast<const int*>(parameter));
        break;
    case ACT_SAVING_INDICATOR:
        setUpSavingIndicator(*this);
        break;
    case ACT_GAME_OVER:
        setUpGameOver(*this, static_cast<const bool*>(parameter));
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
    case ACT_HERO_REENTRY:
        setUpHeroReentry(*this);
        break;
    case ACT_TITLE_LOGO:
        setUpTitleLogo(*this);
        break;
    case ACT_LOGO_HOVER:
        setUpLogoHover(*this, static_cast<const CHoverParameter*>(parameter));
        break;
    case ACT_BILLBOARD_FADE_IN:
        setUpBillboardFadeIn(*this);
        break;
    case ACT_MENU_CAMERA_SWAY:
        setUpMenuCameraSway(*this);
        break;
    case ACT_PAGE_SWAP:
        setUpPageSwap(*this);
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
    case ACT_DIVE:
        stepDive(*this);
        break;
    case ACT_ADVANCE:
        stepAdvance(*this);
        break;
    case ACT_REINFORCE:
        stepReinforce(*this);
        break;
    case ACT_HERO_BLINK:
        stepHeroBlink(*this);
        break;
    case ACT_EXTRA_ENEMIES:
        stepExtraEnemies(*this);
        break;
    case ACT_LEVEL_TIMER:
        stepLevelTimer(*this);
        break;
    case ACT_MUSIC_NEXT:
        stepMusicNext(*this);
        break;
    case ACT_MUSIC_PAUSE:
        stepMusicPause(*this);
        break;
    case ACT_MUSIC_RESUME:
        stepMusicResume(*this);
        break;
    case ACT_MUSIC_STOP:
        stepMusicStop(*this);
        break;
    case ACT_CAMERA_SHAKE:
        stepCameraShake(*this);
        break;
    case ACT_BOSS_ENTRY:
        stepBossEntry(*this);
        break;
    case ACT_HERO_REENTRY:
        stepHeroReentry(*this);
        break;
    case ACT_RAPID_FIRE:
        stepRapidFire(*this);
        break;
    case ACT_SHIELD:
        stepShield(*this);
        break;
    case ACT_LEVEL_COMPLETE:
        stepLevelComplete(*this);
        break;
    case ACT_FADE_OUT:
        stepFadeOut(*this);
        break;
    case ACT_FADE_IN:
        stepFadeIn(*this);
        break;
    case ACT_GAME_OVER:
        stepGameOver(*this);
        break;
    case ACT_AWARD_DISPLAY:
        stepAwardDisplay(*this);
        break;
    case ACT_SAVING_INDICATOR:
        stepSavingIndicator(*this);
        break;
    case ACT_AWARD_SWEEP:
        stepAwardSweep(*this);
        break;
    case ACT_TITLE_LOGO:
        stepTitleLogo(*this);
        break;
    case ACT_LOGO_HOVER:
        stepLogoHover(*this);
        break;
    case ACT_BILLBOARD_FADE_IN:
        stepBillboardFadeIn(*this);
        break;
    case ACT_MENU_CAMERA_SWAY:
        stepMenuCameraSway(*this);
        break;
    case ACT_PAGE_SWAP:
        stepPageSwap(*this);
        break;
    default:
        break; // ACT_SAVE_CAMERA and ACT_SCROLL_ACCELERATE have no step
    }
}

// The parameter is used while the activity starts, inside this call. setUpAdvance and
// setUpLevelComplete call this function again from their set-up, so startFromPool has to allow a
// nested start. The returned activity may already be finished if its set-up refused.
CActivity* startActivity(int type, float duration, float delay, const void* parameter)
{
    return startFromPool<CActivity>(LIST_ACTIVITIES, [&](CActivity* activity) {
        activity->start(type, duration, delay, parameter);
    });
}

// A flag left set by an activity that was cut off would make the next start of its type end at
// once, for example a shield that never activates. gNextLevel goes back to -1, its value outside
// an advance.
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
