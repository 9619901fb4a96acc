// The one reset: every module that resetPlay and resetGame put back, used
// and then reset, one row a module, so that a module or a reset line left
// out fails by the module's name.

#include "tests/headless/HudHeadless.h"
#include "tests/support/GameWorld.h"
#include "tests/support/HeadlessWorld.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/GameReset.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayerNotices.h"
#include "app/PlayFrameListener.h"
#include "app/ReinforcementSequences.h"
#include "app/SaveFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "hud/Caption.h"
#include "menu/MenuScene.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/ExtraEnemies.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "resources/ProfileStore.h"

#include <OgreLight.h>
#include <Overlay/OgreOverlay.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// The HUD's screen, layer and captions on a container that is no screen:
// the headless world has no viewport to put a screen on. Made once a
// process, as the game makes its HUD once.
struct CStandInHud {
    // The struct only points at these objects and frees nothing, so copying it is harmless.
    HudTest::CPlainContainer* screen;
    Hud::Layer* layer;
    Hud::Caption* score;
    Hud::Caption* lives;
};

const CStandInHud& standInHud()
{
    // A static local is initialised on the first call and kept for the process. The objects are
    // never deleted, so the global HUD pointers that startRow sets stay valid from row to row, and
    // whatever a row leaves on the screen is still there for the next one.
    static const CStandInHud hud = [] {
        auto* screen = new HudTest::CPlainContainer(HudTest::loadGameAtlas());
        Hud::Layer* layer = screen->createLayer(0);
        // Both captions start with empty text, which is the state the "HUD captions" row expects
        // to find again after a reset.
        return CStandInHud{screen, layer, layer->createCaption(14, 2, 562, ""),
                           layer->createCaption(14, 2, 581, "")};
    }();
    return hud;
}

// Value is deduced from the table and from the second argument, and the two must agree. That is
// why a table of enemy pointers is compared with a cast nullptr and not with a plain one.
template <class Value, std::size_t N>
bool allAre(const Value (&table)[N], Value value)
{
    return std::all_of(std::begin(table), std::end(table), [&](Value v) { return v == value; });
}

// The next game takes each pool's first object first, in the order world
// set-up filled the pool.
bool poolsInFillOrder()
{
    // Lists that do not exist or hold nothing have no order to check and are passed over.
    for (CObjectList* pool : gObjectLists) {
        if (!pool || !pool->head)
            continue;
        // The cursor marks where the next object is taken, so even a well ordered pool fails when
        // its cursor has moved off the head.
        if (pool->cursor != pool->head)
            return false;
        // From the head on, the fill numbers must fall by exactly one: 4, 3, 2 passes, while 4, 2,
        // 3 fails, and so does 4, 2, where an object is absent.
        for (CObjectNode* node = pool->head; node->next; node = node->next)
            if (node->next->fillOrder != node->fillOrder - 1)
                return false;
    }
    return true;
}

// Gives the rows a real enemy to point at. The enemy is not taken out of its pool, so a row using
// it leaves the pool's order and cursor alone.
CTheEnemyBase* pooledEnemy()
{
    return static_cast<CTheEnemyBase*>(gObjectLists[LIST_ENEMY1]->head->collideable());
}

// The pad's stick to the left and up, and one of its buttons pressed.
void pushStickUpLeft()
{
    OIS::JoyStickState stick;
    // A default OIS stick state has no axes, so the vector has to grow before the two values are
    // stored.
    stick.mAxes.resize(2);
    // OIS axes run from -32768 to 32767, so -20000 is a firm push that stops short of the end.
    stick.mAxes[0].abs = -20000; // across
    stick.mAxes[1].abs = -20000; // along
    OIS::JoyStickEvent event(nullptr, stick);
    // The event carries the whole stick and the second argument names the axis that moved, so each
    // axis needs a call of its own.
    gJoyStickListener->axisMoved(event, 0);
    gJoyStickListener->axisMoved(event, 1);
    gJoyStickListener->buttonPressed(event, 3);
}

// checkRows runs use on a fresh world, expects atStart to be false, runs the reset and expects
// atStart to be true. A use that leaves atStart true is reported as a failure in itself.
struct CResetRow {
    const char* module;
    std::function<void()> use;      // puts the module into a state of play
    std::function<bool()> atStart;  // the module as a fresh start has it
};

class GameReset : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The HUD globals are saved once for the whole test, before the first startRow overwrites
        // them.
        HeadlessTest::SetUp();
        // Another test's HUD stand-in (the menu's captions) comes back after.
        savedScreen = gHudScreen;
        savedLayer = gHudLayer;
        savedScore = gScoreCaption;
        savedLives = gLivesCaption;
    }

    void TearDown() override
    {
        endGameStates();
        gHudScreen = savedScreen;
        gHudLayer = savedLayer;
        gScoreCaption = savedScore;
        gLivesCaption = savedLives;
    }

    // Every row starts from the world a fresh start has, with a HUD.
    static void startRow()
    {
        resetWorld();
        const CStandInHud& hud = standInHud();
        gHudScreen = hud.screen;
        gHudLayer = hud.layer;
        gScoreCaption = hud.score;
        gLivesCaption = hud.lives;
    }

    // The reset is passed in as a function so that the same rows can be run against resetPlay and
    // resetGame. resetName only serves the failure message.
    static void checkRows(const std::vector<CResetRow>& rows, void (*reset)(), const char* resetName)
    {
        for (const CResetRow& row : rows) {
            startRow();
            row.use();
            // Without this check a row would pass even if its reset line were gone. atStart joins
            // its conditions with "and", so one changed value is enough to get past here: a value
            // added to atStart also needs a line in use that changes it.
            if (row.atStart()) {
                // A failure is recorded without leaving the loop, so one run names every module
                // that is wrong.
                ADD_FAILURE() << row.module << ": its use changed nothing, so its reset goes unseen";
            } else {
                reset();
                EXPECT_TRUE(row.atStart()) << row.module << " is not back at its start after " << resetName;
            }
            endGameStates(); // a state that a missing reset line left running runs no further
        }
    }

    // What resetPlay puts back, a row for each of its lines.
    std::vector<CResetRow> playRows()
    {
        // The last row captures this to reach the fixture's clocks, so this method cannot be
        // static as gameRows is, and its rows must not outlive the test.
        return {
            {"in-game menu flag", [] { openInGameMenu(MENU_QUIT_CONFIRM); },
             [] { return !gInGameMenuOpen; }},
            {"resume flag", [] { gResumePlay = true; }, [] { return !gResumePlay; }},
            {"objects in play",
             [] {
                 // With the pools reset, the light and the missile are there to be taken, whatever
                 // ran before.
                 resetPools();
                 startLight(400, 100, 0, gFlashRange, gFlashSpeed, LIGHT_YELLOW);
                 launchMissile(400, gPlayHeight, 0, nullptr);
                 gMainLight->setVisible(true);
             },
             [] {
                 // Both active lists have to be empty, and the main light, which the row switched
                 // on, has to be hidden again.
                 return !gActiveCollideables->head && !gActiveNonCollideables->head &&
                        !gMainLight->getVisible();
             }},
            {"pools' order",
             [] {
                 CObjectList* pool = gObjectLists[LIST_MISSILES];
                 // Two objects are needed, since sending a single one home could leave the order
                 // as it was.
                 CObjectNode* first = pool->takeNext();
                 CObjectNode* second = pool->takeNext();
                 if (!second)
                     return; // missiles that a missing reset left in play took them all
                 gActiveCollideables->moveIn(first);
                 gActiveCollideables->moveIn(second);
                 // Home in the order they left: the pool's order turns.
                 returnHome(first);
                 returnHome(second);
             },
             poolsInFillOrder},
            {"enemy dives and sounds",
             [] {
                 gDiveActive = true;
                 // The pointer and the flag are set together, as for a dive in progress, so the
                 // row sees a reset that clears just one of them.
                 gDiveEnemy = pooledEnemy();
                 gFlipDiveActive = true;
                 gEnemySoundToggle = gEnemyFallSoundToggle = true;
             },
             [] {
                 return !gDiveActive && !gDiveEnemy && !gFlipDiveActive && !gEnemySoundToggle &&
                        !gEnemyFallSoundToggle;
             }},
            {"extra enemies",
             [] {
                 gExtraSlots[0] = pooledEnemy();
                 gExtraAlive = 1;
                 gExtrasStarted = 15;
                 // The limit starts at 3, not 0, so the row moves it to another value that is not
                 // zero.
                 gExtraLimit = 5;
                 gExtraFirstAidDropped = gExtraLifeDropped = true;
             },
             [] {
                 return allAre(gExtraSlots, static_cast<CTheEnemyBase*>(nullptr)) && gExtraAlive == 0 &&
                        gExtrasStarted == 0 && gExtraLimit == 3 && !gExtraFirstAidDropped &&
                        !gExtraLifeDropped;
             }},
            {"explosion cursors",
             [] {
                 resetPools();
                 // The sparks move the cursors by really being emitted. The toggles are set by
                 // hand below.
                 emitSparks(0, 400, gPlayHeight, 0);
                 // This toggle is true at the start, unlike the two after it, so putting it out of
                 // place means false.
                 gTwoPiecesToggle = false;
                 gSmokeShadeToggle = gFlashMaterialToggle = true;
             },
             [] {
                 return gParticleSizeCursor == 0 && gSparkCursor == 0 && gTrailCursor == 0 &&
                        gEmitterDirCursor == 0 && gTwoPiecesToggle && !gSmokeShadeToggle &&
                        !gFlashMaterialToggle;
             }},
            {"missiles",
             [] {
                 resetPools();
                 // The count rises through a real launch, so the reset has to deal with a missile
                 // that is in play.
                 launchMissile(400, gPlayHeight, 0, nullptr);
                 gMissileSoundToggle = true;
             },
             [] { return gActiveMissileCount == 0 && !gMissileSoundToggle; }},
            {"lasers",
             [] {
                 // The beam's alpha is 0 at the start, so any other value marks it as used.
                 gBeamAlpha = 0.6f;
                 gLaserHitToggle = true;
             },
             [] { return gBeamAlpha == 0 && !gLaserHitToggle; }},
            // Each light put out gives its count back. Sent home the way
            // the tests' helper sends objects home, without being put out,
            // they leave a count that would hold back the next flashes.
            {"flash lights",
             [] {
                 resetPools();
                 // Each start adds to the count of active lights, so three are owed when the
                 // objects are sent home.
                 for (int light = 0; light < 3; ++light)
                     startLight(400, 100, 0, gFlashRange, gFlashSpeed, LIGHT_BLUE);
                 returnEverythingHome();
             },
             [] { return gActiveLightCount == 0; }},
            {"ship's script", [] { gHeroScripted = true; }, [] { return !gHeroScripted; }},
            {"timed events' state",
             [] {
                 resetPools();
                 gPaused = false; // timed events wait while play is paused
                 CActivity* shake = startActivity(ACT_CAMERA_SHAKE, -1, 0);
                 // The shake is stepped directly, without frames, so nothing else in the game
                 // moves. Its steps are what set the running flag, the amplitude and the target.
                 for (int tick = 0; tick < 5; ++tick)
                     shake->update();
                 // One update is enough to mark the reinforcements as running.
                 startActivity(ACT_REINFORCE, -1, 0)->update();
                 gDiveCycle = 2;
                 // No next level is -1 here, so the reset must not simply put 0.
                 gNextLevel = 12;
                 gMenuCameraOrientation = Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Y);
             },
             [] {
                 return !gShakeRunning && gShakeAmplitude == 0 && gShakeTarget == 0 && !gReinforceRunning &&
                        gDiveCycle == 0 && gNextLevel == -1 &&
                        gMenuCameraOrientation == Ogre::Quaternion::IDENTITY;
             }},
            {"game-over flags", [] { gGameOverPending = gHiscoreOwed = true; },
             [] { return !gGameOverPending && !gHiscoreOwed; }},
            {"level state",
             [] {
                 // The level, its group and its place in the group start at 1, while the score and
                 // the change in lives start at 0. The values set here differ from both.
                 gLevel = 12;
                 gLevelGroup = gLevelInGroup = 2;
                 gNextLevelInGroup = 3;
                 gLevelScore = 700;
                 gLevelLivesDelta = -1;
                 gLevelAwards[AWARD_STREAK_3] = true;
                 gLevelOver = true;
             },
             [] {
                 return gLevel == 1 && gLevelGroup == 1 && gLevelInGroup == 1 && gNextLevelInGroup == 1 &&
                        gLevelScore == 0 && gLevelLivesDelta == 0 && allAre(gLevelAwards, false) &&
                        !gLevelOver;
             }},
            {"level definition", [] { defineLevel(2); },
             [] {
                 // defineLevel(2) fills these in. The start is not all zeros: one shot in a
                 // volley, a laser speed of 12 and a missile speed of 3.
                 return gFormation.empty() && gDiveInterval == 0 && gDiveCountdown == 0 &&
                        gShotsPerVolley == 1 && gEnemyLaserSpeed == 12 && gMissileSpeed == 3 && !gBossLevel &&
                        gDropCursor == 0 && allAre(gDropList, 0);
             }},
            {"play field",
             [] {
                 // The floor given here is unlike the starting field, whose corridor is 800 wide
                 // with sections 600 long, so the widths and limits derived from it move as well.
                 setPlayFieldFromFloor(-600, 1000, 700);
                 setFieldBoundsAround(-900);
                 gCameraPos = Ogre::Vector3(470, 850, -900);
                 gScrollTargetZ = -2100;
             },
             [] {
                 // The starting limits go together: with a field reaching to x 800, shots end 8
                 // inside it at 792 and power-ups 20 inside it at 780.
                 return gCorridorWidth == 800 && gSectionLength == 600 && gFieldXMax == 800 &&
                        gShotMaxX == 792 && gPowerupMaxX == 780 && gHeroLineZ == 0 && gFieldZMin == 0 &&
                        gFieldZMax == 0 && gOuterZMin == 0 && gOuterZMax == 0 &&
                        gCameraPos == Ogre::Vector3::ZERO &&
                        gScrollTargetZ == 0;
             }},
            {"formation grid",
             [] {
                 resetPools();
                 // The queue and the spawner are used for real, so the reservations and the
                 // spawner's own pointers are filled by the code that fills them in play.
                 buildReinforcementQueue(2);
                 gReinforcementSpawner->spawnInto(0, 3);
                 // Cell 7 is pointed at an enemy by hand, so the grid is occupied whatever the
                 // spawner has done by now.
                 gFormationGrid[7] = pooledEnemy();
                 gSequenceCursor = 4;
             },
             [] {
                 // The spawner object outlives the reset, so its two pointers are checked along
                 // with the grid. Left set, they would refer to objects of the game before.
                 return allAre(gFormationGrid, static_cast<CTheEnemyBase*>(nullptr)) &&
                        gReinforcementQueue.empty() && gSequenceCursor == 0 && allAre(gCellReserved, false) &&
                        allAre(gColumnReserved, false) && !gReinforcementSpawner->lastNode &&
                        !gReinforcementSpawner->broughtEnemy;
             }},
            {"awards",
             [] {
                 resetPools();
                 // The stored count is set here so that the row does not depend on what the
                 // profile holds.
                 gProfileStore->current.awards[AWARD_FLAWLESS] = 0;
                 gHero->unharmed = true;
                 gHero->energy = 100;
                 awardAchievement(AWARD_FLAWLESS); // its display starts at the next step
                 // The award has to be queued before this step, which starts the display as a side
                 // state. The check below looks for that state as well as for the values.
                 stepAchievementDisplay();
                 gPowerupsReleased = 2;
                 gBonusDrops = 3;
                 gBonusPickups = 1;
                 gLostLife = true;
                 gLevelTimerTicks = 90;
             },
             [] {
                 // Ready is the one flag here that is true at the start: the display waits for its
                 // next award.
                 return !gStateSwitch.sideRunning(gAchievementsListener) && gAwardQueue.empty() &&
                        gAwardReady && !gAwardSlidingIn && !gMusicDucking && gPowerupsReleased == 0 &&
                        gBonusDrops == 0 && gBonusPickups == 0 && !gLostLife && gLevelTimerTicks == 0 &&
                        gAwardShieldScale == 0 && gDuckVolume == 0 && !gAwardSoundToggle;
             }},
            {"menu scene",
             [] {
                 gMenuPanActive = true;
                 gMenuCameraPos = Ogre::Vector3(1200, 160, 300);
                 // The sway is set apart from the camera position, so each needs its own line in
                 // the reset.
                 gMenuSwayOffset = 4;
             },
             [] { return !gMenuPanActive && gMenuCameraPos == Ogre::Vector3::ZERO && gMenuSwayOffset == 0; }},
            {"HUD captions",
             [] {
                 // The captions get their text from updateHud, so the score is set first and then
                 // written out. The reset has to empty the text itself, not only the score behind
                 // it.
                 gLevelScore = 700;
                 updateHud();
             },
             [] { return gScoreCaption->text.empty() && gLivesCaption->text.empty(); }},
            // The title lights the HUD up fully; play has it half see-through.
            {"HUD layer's alpha", [] { gHudLayer->setAlphaModifier(1.0f); },
             [] { return gHudLayer->alphaModifier == 0.5f; }},
            // A lost game's game-over shows its picture in its first step.
            {"game-over picture",
             [] {
                 // A local activity that was never started is enough, because the step function is
                 // called directly and just once.
                 CActivity gameOver;
                 stepGameOver(gameOver);
             },
             [] { return !gOverlayLayer && standInHud().screen->layers.size() == 1; }},
            {"input tables",
             [] {
                 // The events go in through the game's own listeners with a null device, so both
                 // the tables of held keys and buttons and those of single presses are filled the
                 // way play fills them.
                 gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
                 gMouseListener->mousePressed(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Left);
                 pushStickUpLeft();
             },
             [] {
                 // A press is kept apart from the held state, and either one left over would act
                 // in the next game, so both kinds are checked for keys, mouse and joystick, and
                 // the axes too.
                 return allAre(CInputState::keys, false) && allAre(CInputState::keyPresses, false) &&
                        allAre(CInputState::mouseButtons, false) && allAre(CInputState::mouseButtonPresses, false) &&
                        allAre(CInputState::joyButtons, false) &&
                        allAre(CInputState::joyButtonPresses, false) && allAre(CInputState::joyAxes, 0);
             }},
            {"play state's steering",
             [] {
                 gLevelOver = false; // the ship steers until the level is over
                 pushStickUpLeft();
                 // Steering turns the stick's axes into dx and dy, which the play state keeps by
                 // itself. Clearing the input tables alone would leave the ship's last movement
                 // there.
                 gPlayListener->steerByJoystick();
             },
             [] { return gPlayListener->dx == 0 && gPlayListener->dy == 0; }},
            // Its frame would write the profile: the values are set as a
            // finished save leaves them.
            {"save listener",
             [] {
                 // In this state the save counts as finished, so without its reset the next save
                 // would begin as one already done.
                 gSaveListener->done = true;
                 gSaveListener->timer = 90;
             },
             [] { return !gSaveListener->done && gSaveListener->timer == 0; }},
            {"loader's last activity",
             [] { gLoaderListener->lastActivity = startActivity(ACT_REINFORCE, -1, 0); },
             [] { return !gLoaderListener->lastActivity; }},
            // The reset knows every clock, the states' and this test's.
            {"tick clocks", [this] { clock.stepsFor(1.3f); },
             [this] { return clock.fraction() == freshClock.fraction(); }},
        };
    }

    // What resetGame adds to resetPlay, a row for each of its lines.
    static std::vector<CResetRow> gameRows()
    {
        // None of these rows needs the fixture's members. They are run with resetGame alone.
        return {
            // The save is the side state that only the switch stops; a frame
            // reaches the warm-up while it is still registered.
            {"state switch",
             [] {
                 // The warm-up becomes the main state and the save runs beside it, so the switch
                 // has both kinds to stop.
                 gStateSwitch.switchTo(gWarmUpListener);
                 gStateSwitch.startSide(gSaveListener);
             },
             [] {
                 // This has to come before the frame below. While the save is still registered, as
                 // it is before the reset, a frame would reach it and write the profile.
                 if (gStateSwitch.sideRunning(gSaveListener))
                     return false;
                 // One frame shows what is still registered: a warm-up left in the switch would
                 // count it, and frameCount would no longer be 0.
                 stepFrame();
                 return gWarmUpListener->frameCount == 0;
             }},
            {"fade overlay", [] { gFadeOverlay->show(); }, [] { return !gFadeOverlay->isVisible(); }},
            {"state flags",
             [] {
                 // Each flag is set to the opposite of its start or to another value. In the menu,
                 // paused, keyboard control and running are true at the start, so a reset that
                 // cleared all of them to false would fail.
                 gIntroDone = true;
                 gInMenu = false;
                 gInGame = true;
                 gMenuMode = MENU_CONNECTION_ERROR;
                 gLoadingShown = true;
                 gPaused = false;
                 gKeyboardControl = false;
                 gProfileChosen = gGameStartedOnce = true;
                 gDevMode = true;
                 gRunning = false;
             },
             [] {
                 return !gIntroDone && gInMenu && !gInGame && gMenuMode == MENU_TITLE && !gLoadingShown &&
                        gPaused && gKeyboardControl && !gProfileChosen && !gGameStartedOnce && !gDevMode &&
                        gRunning;
             }},
            {"warm-up",
             [] {
                 gStateSwitch.switchTo(gWarmUpListener);
                 // The frames raise the warm-up's own counter, which the row then expects back at
                 // 0.
                 stepFrames(3);
             },
             [] { return gWarmUpListener->frameCount == 0; }},
            // Set as a frame's later step leaves them.
            {"speed factors",
             [] {
                 gSpeedFactor = 1;
                 gFrameTicks = 2.5f;
                 // The first-step flag is true at the start, while the two factors are 0.
                 gFirstStepOfFrame = false;
             },
             [] { return gSpeedFactor == 0 && gFrameTicks == 0 && gFirstStepOfFrame; }},
            {"last game",
             [] {
                 gLastPlayerName = "Ann";
                 gLastScore = 42000;
             },
             [] { return gLastPlayerName.empty() && gLastScore == 0; }},
            {"player's notices", [] { gPlayerNotices.post(NoticeTopic::SAVING, "Nothing is saved: a test"); },
             [] { return gPlayerNotices.lines().empty(); }},
            {"downloaded enemy sequences",
             [] { gReinforcementSequences[7] = std::make_unique<std::vector<int>>(std::vector<int>{1, 2, 3}); },
             [] {
                 // The row fills slot 7, but the whole table is checked, since a sequence in any
                 // slot would carry over into the next game.
                 return std::all_of(gReinforcementSequences.begin(), gReinforcementSequences.end(),
                                    [](const auto& sequence) { return !sequence; });
             }},
        };
    }

private:
    // freshClock is never run and shows what a new clock holds. A new clock starts with half a
    // tick, so 1.3 ticks make 1.8: one step runs and 0.8 stays, which differs from the 0.5. A
    // whole number of ticks would leave the half as it was and the row would see no change.
    CTickClock clock, freshClock;
    // These are borrowed pointers that TearDown puts back and nobody here deletes.
    Hud::LayerContainer* savedScreen = nullptr;
    Hud::Layer* savedLayer = nullptr;
    Hud::Caption* savedScore = nullptr;
    Hud::Caption* savedLives = nullptr;
};

// resetGame ends in resetPlay, so what resetPlay puts back holds for both.
TEST_F(GameReset, PutsEveryModuleBackAtItsStart)
{
    // The rows are kept because they run twice. Using them again is sound since checkRows resets
    // the world before each one and the clock returns to its start with the reset under test.
    const std::vector<CResetRow> play = playRows();
    checkRows(play, resetPlay, "resetPlay");
    checkRows(play, resetGame, "resetGame");
    // Running these with resetPlay would fail, as they cover state that it leaves alone.
    checkRows(gameRows(), resetGame, "resetGame");
}

} // namespace
