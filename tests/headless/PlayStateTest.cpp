/*
 * Drives a built level through play frames and checks steering, the camera, the dive countdown and
 * the in-game menu. The fixture builds level 1 with clear input for each test, and what happened
 * is read from globals such as gHero, gCameraNode and gDiveCountdown. Stick positions reach the
 * game as axis events and buttons are written straight into CInputState; steerByJoystick then
 * turns them into the hero's state and fire flags. A test sets its globals first, plays a few
 * frames and then looks, so the number of frames played is part of what it checks.
 */
#include "tests/headless/LevelFixture.h"
#include "app/Activity.h"
#include "app/Awards.h"
#include "app/ActivityState.h"
#include "app/CorridorScenery.h"
#include "app/GameStates.h"
#include "app/InputState.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "app/Application.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "tests/support/GameWorld.h"

#include <OgreRoot.h>
#include <OgreSceneNode.h>

using namespace LevelTest;

namespace {

class PlayState : public TestSupport::HeadlessTest {
protected:
    void SetUp() override
    {
        TestSupport::HeadlessTest::SetUp();
        TestSupport::resetWorld();
        buildLevel(1);
        clearInputState();
        // TearDown sets this back to true, because the flag is global and would carry over into
        // later tests of the same process.
        gKeyboardControl = false;
    }
    void TearDown() override
    {
        stopPlaying();
        TestSupport::endGameStates();
        gKeyboardControl = true;
        clearInputState();
    }

    // The sticks of a six-axis pad as its listener hears them: the left one
    // on axes 0 (left-right) and 1 (up-down), the right one on 3 and 4,
    // negative for left and up.
    static int steerWith(int upDown, int leftRight, int rightUpDown = 0, int rightLeftRight = 0)
    {
        // The parameters name up-down first while axis 0 is left-right, so the pairs swap places:
        // steerWith(0, -32767) fills {-32767, 0, 0, 0, 0, 0}.
        const int values[6] = {leftRight, upDown, 0, rightLeftRight, rightUpDown, 0};
        OIS::JoyStickState pad;
        pad.mAxes.resize(6);
        // All six axes are reported, zeros included, so a stick pushed in an earlier call is heard
        // as centred again in this one.
        for (int axis = 0; axis < 6; ++axis) {
            pad.mAxes[axis].abs = values[axis];
            gJoyStickListener->axisMoved(OIS::JoyStickEvent(nullptr, pad), axis);
        }
        gPlayListener->steerByJoystick();
        return gHero->state;
    }
};

} // namespace

TEST_F(PlayState, SteeringCodesFromTheLeftStick)
{
    const int full = 32767;
    struct Case {
        int upDown, leftRight, rightUpDown, rightLeftRight, code;
    };
    const Case cases[] = {
        {0, 0, 0, 0, STEER_NONE},
        {0, -full, 0, 0, STEER_LEFT},
        {0, full, 0, 0, STEER_RIGHT},
        {-full, 0, 0, 0, STEER_FORWARD},
        {full, 0, 0, 0, STEER_BACK},
        {-full, -full, 0, 0, STEER_LEFT_FORWARD},
        {full, -full, 0, 0, STEER_LEFT_BACK},
        {-full, full, 0, 0, STEER_RIGHT_FORWARD},
        {full, full, 0, 0, STEER_RIGHT_BACK},
        {0, 0, -full, full, STEER_NONE}, // the right stick does not steer
        {full, full, -full, -full, STEER_RIGHT_BACK},
    };
    // The cases share one hero without a reset, so a direction that stuck would show: STEER_NONE
    // has to follow STEER_RIGHT_BACK.
    for (const Case& c : cases)
        EXPECT_EQ(steerWith(c.upDown, c.leftRight, c.rightUpDown, c.rightLeftRight), c.code)
            << c.upDown << " " << c.leftRight << " " << c.rightUpDown << " " << c.rightLeftRight;
}

TEST_F(PlayState, AnyOfTheFirstFourButtonsFiresAndReleasingClearsTheCooldown)
{
    for (int button = 0; button < 6; ++button) {
        clearInputState();
        CInputState::joyButtons[button] = true;
        // A cooldown other than zero tells the outcomes apart: buttons 0 to 3 leave the 7
        // standing, while 4 and 5 do not fire and it drops to 0.
        gHero->fireCooldown = 7;
        gPlayListener->steerByJoystick();
        EXPECT_EQ(gHero->fireHeld, button < 4) << button;
        EXPECT_FLOAT_EQ(gHero->fireCooldown, button < 4 ? 7 : 0) << button;
    }
}

TEST_F(PlayState, AfterTheLevelEndsSteeringIsLeftAlone)
{
    gLevelOver = true;
    gHero->state = STEER_NONE;
    gHero->fireHeld = false;
    CInputState::joyButtons[0] = true;
    // Full left would give STEER_LEFT and button 0 would fire while the level runs, so unchanged
    // values show that neither was taken.
    EXPECT_EQ(steerWith(0, -32767), STEER_NONE);
    EXPECT_FALSE(gHero->fireHeld);
    gLevelOver = false;
}

TEST_F(PlayState, TheCameraFollowsTheShipAcrossSeventyUnits)
{
    play(1);
    gHero->position[0] = 0;
    play(1);
    // Ship positions 0 and 800 put the camera at 365 and 435, 35 to either side of 400, and one
    // frame is enough to get there.
    EXPECT_FLOAT_EQ(gCameraNode->getPosition().x, 365);
    gHero->position[0] = 800;
    play(1);
    EXPECT_FLOAT_EQ(gCameraNode->getPosition().x, 435);
    EXPECT_FLOAT_EQ(gCameraPos.x, 435);
}

TEST_F(PlayState, TheDiveCountdownStartsADiveOnceItRanOut)
{
    play(1);
    gDiveCountdown = 2;
    gDiveActive = false;
    play(2);
    EXPECT_TRUE(running(ACT_DIVE).empty());
    EXPECT_LE(gDiveCountdown, 0);
    gDiveActive = true;
    play(3);
    EXPECT_TRUE(running(ACT_DIVE).empty()) << "waits while an enemy dives";
    gDiveActive = false;
    // The countdown has already run out, so the first frame without a diving enemy reloads it.
    play(1);
    EXPECT_FLOAT_EQ(gDiveCountdown, gDiveInterval);
    // Either is accepted: a dive activity already running, or a dive still scheduled.
    EXPECT_FALSE(running(ACT_DIVE).empty() && !gDiveScheduled);
}

TEST_F(PlayState, BossLevelsHaveNoDiveCountdown)
{
    buildLevel(20);
    // Ten frames would take a running countdown of 1 below zero, so an unchanged 1 shows that it
    // stands still.
    gDiveCountdown = 1;
    play(10);
    EXPECT_FLOAT_EQ(gDiveCountdown, 1);
}

TEST_F(PlayState, TheInGameMenuPausesAndLeavesTheLevelStanding)
{
    play(1);
    openInGameMenu(MENU_QUIT_CONFIRM);
    EXPECT_TRUE(gInGameMenuOpen);
    EXPECT_TRUE(gPaused);
    EXPECT_TRUE(gInMenu);
    EXPECT_FALSE(gInGame);
    EXPECT_EQ(gMenuMode, MENU_QUIT_CONFIRM);
    // Another mode is put in by hand, so that a second opening that took effect would overwrite
    // it.
    gMenuMode = MENU_TITLE;
    openInGameMenu(MENU_QUIT_CONFIRM);
    EXPECT_EQ(gMenuMode, MENU_TITLE) << "already on its way";
    EXPECT_FALSE(gSegments.empty());
    gInGameMenuOpen = false;
}

// The in-game menu holds an award display where it is; back in play it goes
// on from play's first frame.
TEST_F(PlayState, AnAwardDisplayHeldByTheInGameMenuGoesOnWithPlay)
{
    play(1);
    gAwardReady = true;
    gAwardQueue = {AWARD_STREAK_3};
    stepAchievementDisplay(); // as the display activity starts it
    TestSupport::stepFrames(3);
    ASSERT_EQ(gAwardDelayFrames, 7);
    openInGameMenu(MENU_QUIT_CONFIRM);
    gStateSwitch.leave(); // no menu here: the loader would build it
    TestSupport::stepFrames(5);
    // The delay drops by one a frame, so five frames that counted would have left 2.
    EXPECT_EQ(gAwardDelayFrames, 7) << "held";
    EXPECT_TRUE(gAwardListenerAdded);

    gInGameMenuOpen = false;
    play(2);
    EXPECT_EQ(gAwardDelayFrames, 5);
}
