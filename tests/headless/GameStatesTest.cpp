#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/DevFrameListener.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/IntroFrameListener.h"
#include "app/LoaderFrameListener.h"
#include "app/MenuFrameListener.h"
#include "app/ObjectList.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "menu/MainMenu.h"
#include "tests/support/GameWorld.h"

#include <OgreRoot.h>
#include <OgreSceneNode.h>

using namespace TestSupport;

namespace {

class GameStates : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        gIntroDone = true;
        gInMenu = false;
        gInGame = false;
        gResumePlay = false;
        gMenuMode = MENU_TITLE;
        gProfileChosen = false;
        gWarmUpListener->reset();
    }

    void TearDown() override
    {
        gStateSwitch.leave();
        stepFrame();
    }

    // An activity that only counts its ticks, to see which state walks.
    static CActivity* ticker() { return startActivity(ACT_SAVE_CAMERA, 1000, 0); }

    static bool fadeRunning(int type)
    {
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
            if (node->nonCollideable()->kind == type)
                return true;
        return false;
    }
};

} // namespace

// Frame 1 is the loader's; frames 2 to 21 are the warm-up's twenty; the
// 22nd hands over, and the new state runs its frame method in that frame
// when it is a frameRenderingQueued state.
TEST_F(GameStates, TheIntroStartsAfterTwentyWarmUpFrames)
{
    gIntroDone = false;
    gStateSwitch.switchTo(gLoaderListener);
    stepFrames(21);
    EXPECT_EQ(gWarmUpListener->frameCount, 20);
    EXPECT_EQ(gIntroListener, nullptr);
    EXPECT_TRUE(gPaused) << "nothing advances during the warm-up";
    stepFrame();
    ASSERT_NE(gIntroListener, nullptr);
    EXPECT_TRUE(fadeRunning(ACT_FADE_OUT));
    EXPECT_FALSE(gPaused);
}

TEST_F(GameStates, TheTitleMenuRunsAfterTheWarmUp)
{
    gInMenu = true;
    CActivity* counter = ticker();
    gStateSwitch.switchTo(gLoaderListener);
    stepFrame();
    ASSERT_NE(gMainMenu, nullptr);
    EXPECT_EQ(gMainMenu->mode, MENU_TITLE);
    stepFrames(20);
    EXPECT_FLOAT_EQ(counter->elapsed, 0);
    stepFrame();
    EXPECT_FLOAT_EQ(counter->elapsed, 1) << "the menu walked in the hand-over's frame";
    stepFrames(3);
    EXPECT_FLOAT_EQ(counter->elapsed, 4);
}

TEST_F(GameStates, TheQuitConfirmationNeedsNoWarmUp)
{
    gInMenu = true;
    gMenuMode = MENU_QUIT_CONFIRM;
    gPaused = false;
    CActivity* counter = ticker();
    gStateSwitch.switchTo(gLoaderListener);
    stepFrame();
    EXPECT_EQ(gMainMenu->mode, MENU_QUIT_CONFIRM);
    EXPECT_FLOAT_EQ(counter->elapsed, 1);
    EXPECT_EQ(gWarmUpListener->frameCount, 0);
}

TEST_F(GameStates, ResumingPlayNeedsNoFadeIn)
{
    gInGame = true;
    gResumePlay = true;
    gStateSwitch.switchTo(gLoaderListener);
    stepFrames(22);
    EXPECT_FALSE(gResumePlay);
    EXPECT_FALSE(fadeRunning(ACT_FADE_IN));
    EXPECT_EQ(gMainMenu, nullptr);
}

// A switch to the state already current lets it go on as it is: neither
// its exit nor its enter runs, so the warm-up counts on, and it stays
// registered.
TEST_F(GameStates, ASwitchToTheCurrentStateLetsItGoOn)
{
    startWarmUp();
    stepFrames(5);
    ASSERT_EQ(gWarmUpListener->frameCount, 5);
    gPaused = false; // an enter would set it again
    startWarmUp();
    EXPECT_FALSE(gPaused);
    EXPECT_EQ(gStateSwitch.current(), gWarmUpListener);
    stepFrames(3);
    EXPECT_EQ(gWarmUpListener->frameCount, 8);
}

// The menu's animations advance by the smoothed time, tick by tick, and no
// frame runs more than MAX_STEPS_PER_FRAME ticks.
TEST_F(GameStates, TheMenuSmoothsASuddenLongFrame)
{
    gInMenu = true;
    gMenuMode = MENU_QUIT_CONFIRM;
    gPaused = false;
    CActivity* counter = ticker();
    gStateSwitch.switchTo(gLoaderListener);
    stepFrames(3, 1.0f);
    EXPECT_NEAR(gFrameTicks, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(counter->elapsed, 3) << "the menu runs from the loader's frame on";
    stepFrame(20.0f);
    EXPECT_NEAR(gFrameTicks, 2.0f, 1e-4) << "above 10 times the last frame: twice the last frame";
    EXPECT_FLOAT_EQ(counter->elapsed, 5);
    stepFrame(20.0f);
    EXPECT_NEAR(gFrameTicks, 20.0f, 1e-3) << "20 is not above 10 times 2";
    EXPECT_FLOAT_EQ(counter->elapsed, 5 + MAX_STEPS_PER_FRAME) << "the rest of a stall is dropped";
    EXPECT_FLOAT_EQ(gSpeedFactor, 1);
}

// The developer camera reads latched presses as play does: a key tapped
// between two frames moves it one step.
TEST_F(GameStates, TheDeveloperCameraMovesOneStepForATap)
{
    gInGame = true;
    if (!gDevListener)
        gDevListener = new CDevFrameListener;
    gStateSwitch.switchTo(gDevListener);
    const Ogre::Vector3 before = gCameraNode->getPosition();
    gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_LEFT, 0));
    gKeyListener->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_LEFT, 0));
    stepFrames(2);
    EXPECT_EQ(gCameraNode->getPosition(), before + Ogre::Vector3(-150, 0, 0));
    gCameraNode->setPosition(before);
}
