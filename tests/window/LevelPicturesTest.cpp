// The loading and game-over pictures of the HUD in the game's own window:
// each shows while its step wants it and is gone again afterwards.

#include "app/Activity.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/GameReset.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LoaderFrameListener.h"
#include "app/LoadingIndicator.h"
#include "app/StateFlags.h"
#include "app/WindowSize.h"
#include "app/World.h"
#include "hud/Caption.h"
#include "menu/MainMenu.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/Patience.h"
#include "tests/support/Processes.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreArchiveManager.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace TestSupport;

namespace {

// Share of lit pixels inside a box of the picture.
double litShare(const std::string& png, int left, int top, int width, int height)
{
    std::string output;
    runProgram({"convert", png, "-crop",
                std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+"
                    + std::to_string(top),
                "+repage", "-colorspace", "Gray", "-threshold", "15%", "-format", "%[fx:mean]", "info:"},
               &output);
    return std::atof(output.c_str());
}

// Pixels of the HUD's white lettering inside a box of the picture.
int whitePixels(const std::string& png, int left, int top, int width, int height)
{
    Ogre::Image image = loadPicture(png);
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            Ogre::ColourValue c = image.getColourAt(size_t(x), size_t(y), 0);
            count += c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
        }
    return count;
}

// The screen as a fade leaves it: black.
void blackScreen()
{
    setUnitAlpha(gFadeUnit, 1);
    gFadeOverlay->show();
}

// GAME OVER, as the last life's loss brings it.
void showGameOver()
{
    CActivity* gameOver = startActivity(ACT_GAME_OVER, -1, 0);
    gPaused = false;
    gSpeedFactor = 1;
    gameOver->update();
    ASSERT_NE(gOverlayLayer, nullptr);
}

} // namespace

TEST(LevelPictures, TheLoadingAndGameOverPicturesShowAndGo)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("level-pictures");

    blackScreen();
    showLoadingIndicator();
    std::string loading = screenshot("loading-picture");
    EXPECT_GT(litShare(loading, 50, 475, 150, 50), 0.1) << "LOADING at the lower left";
    EXPECT_LT(litShare(loading, 300, 100, 400, 300), 0.01) << "nothing else";
    hideLoadingIndicator();
    std::string black = screenshot("loading-picture-gone");
    EXPECT_LT(litShare(black, 0, 0, 800, 600), 0.01);
    EXPECT_EQ(gLoadingLayer, nullptr);

    gFadeOverlay->hide();
    ASSERT_NO_FATAL_FAILURE(showGameOver());
    std::string picture = screenshot("game-over-picture");
    EXPECT_GT(litShare(picture, 144, 250, 512, 450 - 100), 0.02) << "GAME OVER in the middle";
    EXPECT_LT(litShare(picture, 0, 0, 140, 200), 0.01);

    // The fade after game over takes the picture down, and a later new
    // game finds nothing left to take down.
    int action = FADE_GAME_OVER;
    CActivity* fade = startActivity(ACT_FADE_OUT, -1, 0, &action);
    for (int tick = 0; tick < 21; ++tick)
        fade->update();
    EXPECT_EQ(gOverlayLayer, nullptr);
    resetPlay();
    gFadeOverlay->hide();
    std::string gone = screenshot("game-over-picture-gone");
    EXPECT_LT(litShare(gone, 144, 250, 512, 350), 0.01);

    // A won game ends without it, at once.
    const bool won = true;
    CActivity* finale = startActivity(ACT_GAME_OVER, -1, 0, &won);
    gPaused = false;
    finale->update();
    EXPECT_TRUE(finale->finished);
    EXPECT_EQ(gOverlayLayer, nullptr) << "no GAME OVER";
    resetPlay();
}

// The window is resized while GAME OVER shows: the picture moves to the
// middle of the new window, where a game over in that size puts it.
TEST(LevelPictures, TheGameOverPictureMovesToTheMiddleOfAResizedWindow)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("game-over-resized");
    const unsigned long window = waitForWindow("game-over-resized", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    gFadeOverlay->hide();
    ASSERT_NO_FATAL_FAILURE(showGameOver());

    ASSERT_TRUE(resizeWindow(window, 1000, 700));
    // The window learns its size from its messages, which each frame pumps.
    ASSERT_TRUE(waitUntil([] {
        renderTicks(1);
        return gWindow->getWidth() == 1000 && gWindow->getHeight() == 700;
    }));
    followWindowSize();
    std::string picture = screenshot("game-over-picture-resized");
    EXPECT_GT(litShare(picture, 244, 300, 512, 200), 0.1) << "GAME OVER in the middle";
    EXPECT_LT(litShare(picture, 0, 0, 240, 700), 0.01) << "nothing left of it, where 800 x 600 put it";
    resetPlay();
}

// After a game over the title shows the version in its corner, and no
// score of the finished game above it.
TEST(LevelPictures, TheTitleAfterAGameOverShowsNoScore)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("title-after-game-over");
    gProfileStore->current.score = 11100;
    gProfileStore->current.lives = 3;
    updateHud(); // as the finished game left them
    ASSERT_EQ(gScoreCaption->text, "11100");
    gInMenu = false;
    gInGame = true;
    gPaused = false;
    gSpeedFactor = 1;
    int action = FADE_GAME_OVER;
    CActivity* fade = startActivity(ACT_FADE_OUT, -1, 0, &action);
    for (int tick = 0; tick < 22; ++tick)
        fade->update();
    ASSERT_TRUE(gInMenu) << "back to the title";
    renderTicks(40); // the loader builds the title, which fades in
    ASSERT_NE(gMainMenu, nullptr);
    gFadeOverlay->hide();
    std::string title = screenshot("title-after-game-over");
    EXPECT_EQ(gScoreCaption->text, "");
    EXPECT_EQ(gLivesCaption->text, "v" + gVersionText);
    EXPECT_EQ(whitePixels(title, 0, 558, 80, 20), 0) << "no score above the version";
    EXPECT_GT(whitePixels(title, 0, 578, 40, 20), 10) << "the version is drawn";
}

// A level whose group's data could not be had: the notice, and no HUD
// numbers of a level that was never built under it.
TEST(LevelPictures, TheConnectionErrorNoticeShowsNoHudNumbers)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("notice-without-hud");
    gInstallationId.clear(); // no request can go out
    gProfileStore->current.level = 5;
    gProfileStore->current.lives = 3;
    gInMenu = false;
    gInGame = true;
    gResumePlay = false;
    gLoadingShown = false;
    gStateSwitch.switchTo(gLoaderListener);
    renderTicks(3); // the loading picture, the build, the notice
    ASSERT_NE(gMainMenu, nullptr);
    ASSERT_EQ(gMainMenu->mode, MENU_CONNECTION_ERROR);
    renderTicks(30);
    gFadeOverlay->hide();
    std::string notice = screenshot("connection-error-notice");
    EXPECT_EQ(gScoreCaption->text, "");
    EXPECT_EQ(gLivesCaption->text, "");
    EXPECT_EQ(whitePixels(notice, 0, 558, 80, 40), 0) << "no score or lives under the notice";
}
