// The play state's keyboard path in the real game window: OIS's keyboard on
// the window, the key listener the warm-up connects to it, and keys pressed
// through xdotool on the test display.

#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "objects/Hero.h"
#include "tests/support/GameWindow.h"
#include "tests/support/ShipPairs.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// One frame that brings `ticks` ticks of play.
void renderFrame(float ticks)
{
    OgreBites::WindowEventUtilities::messagePump();
    gRoot->renderOneFrame(ticks / 60);
}

// Back in play as the quit confirmation's No brings it back: the warm-up
// clears the input tables, connects the key listener and hands over.
void resumePlay()
{
    gStateSwitch.leave();
    gInGameMenuOpen = false;
    gInMenu = false;
    gInGame = true;
    gResumePlay = true;
    startWarmUp();
    renderTicks(22);
    ASSERT_FALSE(gResumePlay) << "the warm-up handed over";
}

// Level 1 after its intro, the ship in play and out of harm's way, played
// with the game's own keyboard.
class PlayKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "no X display; scripts/test starts one";
        if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
            GTEST_SKIP() << "the game's archives are not built";
        startGameInWindow("play-keyboard");
        createInputSystem();
        createInputDevices();
        ASSERT_NE(gKeyboard, nullptr);
        playLevelInWindow(1);
        for (int frame = 0; frame < 18; ++frame)
            renderFrame(15); // the intro's 260 ticks
        ASSERT_EQ(gHeroNode->currentListId, LIST_ACTIVE_COLLIDEABLE) << "the ship is in play";
        gHero->invulnerable = true;
        gDiveCountdown = 100000; // no diver in the way
        resumePlay();
        window = gHWnd;
    }

    unsigned long window = 0;
    ShipPairs pairs;
};

} // namespace

TEST_F(PlayKeyboard, TheArrowsSteerAndLeftControlFiresWhileHeld)
{
    struct Case {
        std::vector<std::string> keys;
        int code;
    };
    const Case cases[] = {
        {{"Left"}, STEER_LEFT},
        {{"Right"}, STEER_RIGHT},
        {{"Up"}, STEER_FORWARD},
        {{"Down"}, STEER_BACK},
        {{"Left", "Up"}, STEER_LEFT_FORWARD},
        {{"Left", "Down"}, STEER_LEFT_BACK},
        {{"Right", "Up"}, STEER_RIGHT_FORWARD},
        {{"Right", "Down"}, STEER_RIGHT_BACK},
        {{"Left", "Right"}, STEER_LEFT}, // left wins
        {{"Up", "Down"}, STEER_FORWARD}, // up wins
    };
    for (const Case& c : cases) {
        const std::string name = c.keys[0] + (c.keys.size() > 1 ? "+" + c.keys[1] : "");
        ASSERT_TRUE(keysDown(window, c.keys));
        renderTicks(3);
        EXPECT_EQ(gHero->state, c.code) << name;
        ASSERT_TRUE(keysUp(c.keys));
        renderTicks(3);
        EXPECT_EQ(gHero->state, STEER_NONE) << name << " let go";
    }

    const float x = gHero->position[0];
    ASSERT_TRUE(keysDown(window, {"Left"}));
    renderTicks(10);
    ASSERT_TRUE(keysUp({"Left"}));
    EXPECT_LT(gHero->position[0], x) << "the ship went left";

    pairs.look();
    ASSERT_TRUE(keysDown(window, {"Control_L"}));
    renderTicks(30);
    EXPECT_TRUE(gHero->fireHeld);
    EXPECT_GE(pairs.look(), 2) << "a pair every 0.2 s";
    ASSERT_TRUE(keysUp({"Control_L"}));
    renderTicks(2);
    EXPECT_FALSE(gHero->fireHeld);
    EXPECT_EQ(gHero->fireCooldown, 0) << "the next press fires at once";
}

// A press and release between two frames: the keyboard shows the key up,
// only the key listener saw it.
TEST_F(PlayKeyboard, AQuickTapFiresOnceAndEscapeOpensTheMenuInALongFrame)
{
    ASSERT_NE(startActivity(ACT_RAPID_FIRE, -1, 0), nullptr);
    pairs.look();
    ASSERT_TRUE(pressKey(window, "Control_L"));
    renderFrame(6);
    EXPECT_EQ(pairs.look(), 1) << "one pair for one tap, though rapid fire allows two in 6 ticks";
    renderFrame(6);
    EXPECT_EQ(pairs.look(), 0);

    gDiveCountdown = 500;
    ASSERT_TRUE(pressKey(window, "Escape"));
    renderFrame(6);
    EXPECT_TRUE(gInGameMenuOpen);
    EXPECT_EQ(gMenuMode, MENU_QUIT_CONFIRM);
    EXPECT_FLOAT_EQ(gDiveCountdown, 499) << "the level stands still from the frame's first step on";
}

TEST_F(PlayKeyboard, EscapeWaitsWhileTheGameSavesOrTheShipIsDownOrTheGameIsEnding)
{
    // A tap while the profile is saved is forgotten, not honoured later.
    ASSERT_NE(startActivity(ACT_SAVING_INDICATOR, -1, 0), nullptr);
    ASSERT_TRUE(gSavingIndicatorRunning);
    ASSERT_TRUE(pressKey(window, "Escape"));
    for (int frame = 0; frame < 400 && gSavingIndicatorRunning; ++frame)
        renderTicks(1);
    ASSERT_FALSE(gSavingIndicatorRunning);
    renderTicks(3);
    EXPECT_FALSE(gInGameMenuOpen) << "the tap came while saving";

    // Held on past the indicator, it opens the menu in the next frame.
    ASSERT_NE(startActivity(ACT_SAVING_INDICATOR, -1, 0), nullptr);
    ASSERT_TRUE(keysDown(window, {"Escape"}));
    int frames = 0;
    while (frames < 400 && gSavingIndicatorRunning) {
        renderTicks(1);
        ++frames;
        EXPECT_FALSE(gInGameMenuOpen) << "frame " << frames << " while saving";
    }
    renderTicks(1);
    EXPECT_TRUE(gInGameMenuOpen) << "in the frame after the indicator ended";
    ASSERT_TRUE(keysUp({"Escape"}));
    resumePlay();

    // The game over on its way, then the ship down (the last case: the
    // play state sends a dead ship home).
    for (bool* gate : {&gGameOverPending, &gHero->dead}) {
        *gate = true;
        ASSERT_TRUE(pressKey(window, "Escape"));
        renderTicks(2);
        ASSERT_TRUE(keysDown(window, {"Escape"}));
        renderTicks(3);
        ASSERT_TRUE(keysUp({"Escape"}));
        EXPECT_FALSE(gInGameMenuOpen) << (gate == &gGameOverPending ? "game over" : "ship down");
        *gate = false;
        renderTicks(2);
        EXPECT_FALSE(gInGameMenuOpen) << "no press is kept for later";
    }
}
