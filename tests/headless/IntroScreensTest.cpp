#include "app/Activity.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/GameStates.h"
#include "app/InputState.h"
#include "app/IntroFrameListener.h"
#include "app/LoaderFrameListener.h"
#include "app/LoadingIndicator.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "resources/ResourceSetLoader.h"
#include "tests/headless/TitleArchives.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TestPaths.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <Overlay/OgreOverlay.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace TestSupport;

namespace {

class IntroScreens : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        // The screens' pictures come with the game's archives.
        standInMaterials({"love", "saving", "floppy"});
        clearInputState();
        gIntroDone = false;
        gPaused = false;
    }

    void TearDown() override
    {
        gStateSwitch.leave();
        delete gIntroListener;
        gIntroListener = nullptr;
        stepFrame();
    }

    // The intro listener with its splash up, as the first fade leaves it.
    static CIntroFrameListener* splash()
    {
        gIntroListener = new CIntroFrameListener;
        gIntroListener->setUp();
        gStateSwitch.switchTo(gIntroListener);
        return gIntroListener;
    }

    // Frames until the screen starts its closing fade.
    static int framesUntilFinishing(CIntroFrameListener* intro, int limit = 1000)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            stepFrame();
            if (intro->finishing)
                return frame;
        }
        return -1;
    }

    static bool fadeOutRunning(int action)
    {
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next) {
            auto* activity = static_cast<CActivity*>(node->nonCollideable());
            if (activity->kind == ACT_FADE_OUT && !activity->finished && activity->fadeAction == action)
                return true;
        }
        return false;
    }
};

} // namespace

// A press only counts after the screen's first second; one still held then
// ends the screen in the first frame that may.
TEST_F(IntroScreens, ASkipCountsOnlyAfterTheFirstSecond)
{
    CIntroFrameListener* intro = splash();
    stepFrames(10);
    CInputState::keys[OIS::KC_SPACE] = true;
    stepFrames(20);
    CInputState::keys[OIS::KC_SPACE] = false; // released before the second is up
    stepFrames(20);
    EXPECT_FALSE(intro->finishing);
    CInputState::mouseButtons[OIS::MB_Left] = true;
    EXPECT_EQ(framesUntilFinishing(intro), 12) << "the 62nd frame: the clock has passed 60 ticks";
    EXPECT_FALSE(CInputState::mouseButtons[OIS::MB_Left]) << "the click is taken";
    EXPECT_TRUE(fadeOutRunning(FADE_SHOW_SAVE_INFO));
}

// The listeners hear a quick tap's or click's press and release within one
// capture: it skips as a held key does, and one in the first second is not
// kept.
TEST_F(IntroScreens, ATapOrAClickBetweenTwoFramesSkipsOnceTheFirstSecondIsUp)
{
    auto keyTap = [](OIS::KeyCode key) {
        return [key] {
            gKeyListener->keyPressed(OIS::KeyEvent(nullptr, key, 0));
            gKeyListener->keyReleased(OIS::KeyEvent(nullptr, key, 0));
        };
    };
    auto click = [] {
        OIS::MouseState state;
        state.buttons = 1 << OIS::MB_Left;
        gMouseListener->mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        state.buttons = 0;
        gMouseListener->mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    };
    const struct {
        const char* name;
        std::function<void()> press;
    } taps[] = {{"Space", keyTap(OIS::KC_SPACE)}, {"Escape", keyTap(OIS::KC_ESCAPE)}, {"a click", click}};
    for (const auto& tap : taps) {
        CIntroFrameListener* intro = splash();
        stepFrames(10);
        tap.press();
        stepFrames(51);
        EXPECT_EQ(framesUntilFinishing(intro, 5), -1) << tap.name << " before the second is up";
        tap.press();
        EXPECT_EQ(framesUntilFinishing(intro), 1) << tap.name;
        gStateSwitch.leave();
        delete gIntroListener;
        gIntroListener = nullptr;
        returnEverythingHome();
    }
}

// The press that skipped the splash, its key still down, leaves the saving
// screen alone.
TEST_F(IntroScreens, AKeyHeldOnAfterASkipLeavesTheNextScreen)
{
    CIntroFrameListener* intro = splash();
    stepFrames(61);
    gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, 0));
    EXPECT_EQ(framesUntilFinishing(intro), 1);
    stepFrames(20);
    ASSERT_TRUE(intro->savingMode);
    EXPECT_EQ(framesUntilFinishing(intro, 100), -1);
}

TEST_F(IntroScreens, EachScreenEndsByItselfAfterItsTime)
{
    CIntroFrameListener* intro = splash();
    Ogre::Billboard* glow = intro->billboard;
    stepFrames(132);
    EXPECT_FLOAT_EQ(glow->getColour().a, 0) << "still for 2.2 seconds";
    stepFrames(30);
    EXPECT_NEAR(glow->getColour().a, 0.3f, 1e-4);
    stepFrames(40);
    EXPECT_FLOAT_EQ(glow->getColour().a, 1) << "full after its 60 ticks of fading";
    EXPECT_EQ(framesUntilFinishing(intro), 332 - 202) << "5.5 seconds";

    stepFrames(20); // the fade to black sets up the saving screen
    ASSERT_TRUE(intro->savingMode);
    EXPECT_FLOAT_EQ(intro->clock, 0);
    EXPECT_FALSE(intro->finishing);
    EXPECT_NEAR(intro->setNode->getScale().x * intro->firstSet->getBoundingBox().getSize().x, 300, 1e-3);
    EXPECT_EQ(intro->secondSet->getMaterialName(), "floppy");
    stepFrames(10);
    EXPECT_FLOAT_EQ(intro->spin, -200) << "the disk turns 20 degrees a tick";
    EXPECT_EQ(framesUntilFinishing(intro), 602 - 10) << "10 seconds";
    EXPECT_TRUE(fadeOutRunning(FADE_INTRO_DONE));
}

// The intro ends inside its own listener's walk; the listener goes at the
// end of that frame, with nothing of it used afterwards.
TEST_F(IntroScreens, TheWholeIntroRunsFromTheWarmUpToTheMainMenusResources)
{
    TitleTest::useTitleArchives("intro-end");
    gInMenu = true;
    int childrenBefore = int(gRootNode->numChildren());

    startWarmUp();
    stepFrames(21);
    ASSERT_NE(gIntroListener, nullptr);
    stepFrames(21); // to black, then the splash
    CIntroFrameListener* intro = gIntroListener;
    ASSERT_NE(intro->planeNode, nullptr);
    EXPECT_EQ(gRootNode->numChildren(), childrenBefore + 2);
    stepFrames(60);
    CInputState::keys[OIS::KC_ESCAPE] = true;
    stepFrames(1 + 21 + 61);
    ASSERT_TRUE(intro->savingMode);
    CInputState::keys[OIS::KC_SPACE] = true;
    stepFrames(20); // the skip, then the fade to black
    EXPECT_FALSE(gIntroDone);
    stepFrame();
    EXPECT_TRUE(gIntroDone);
    EXPECT_EQ(gIntroListener, nullptr);
    EXPECT_EQ(gRootNode->numChildren(), childrenBefore) << "the screens are gone";
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("menu_logo", CURRENT_RESOURCES_GROUP))
        << "the main menu's resources are in";
}

TEST_F(IntroScreens, TheLoadingIndicatorLiftsTheFadeForItsFrame)
{
    gFadeOverlay->show();
    showLoadingIndicator();
    EXPECT_TRUE(gLoadingShown);
    EXPECT_FALSE(gFadeOverlay->isVisible()) << "the picture shows instead of the black";
    hideLoadingIndicator();
    EXPECT_FALSE(gLoadingShown);
    EXPECT_TRUE(gFadeOverlay->isVisible()) << "black again until the fade-in";
    EXPECT_EQ(gLoadingLayer, nullptr);
}
