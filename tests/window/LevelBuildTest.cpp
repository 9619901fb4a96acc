#include "app/Activity.h"
#include "app/Application.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/PlayFrameListener.h"
#include "app/ReinforcementSequences.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "app/ObjectPools.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/GameWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreArchiveManager.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <OgreCamera.h>

#include <algorithm>
#include <filesystem>

using namespace TestSupport;

namespace {

// The level as the loader builds it, with the level-group reply the
// service gives for it.
void buildLevelInWindow(int level)
{
    if (level > 2)
        gReinforcementSequences[level] = std::make_unique<std::vector<int>>(std::vector<int>{1, 1, 2});
    playLevelInWindow(level);
}

bool placementRuns()
{
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->nonCollideable()->kind == ACT_PLACE_FORMATION)
            return true;
    return false;
}

// Share of pixels that are clearly lit, and their mean brightness.
void measure(const std::string& path, double& litShare, double& meanLevel)
{
    Ogre::Image image = loadPicture(path);
    size_t lit = 0, total = 0;
    double sum = 0;
    for (size_t y = 0; y < image.getHeight(); y += 2)
        for (size_t x = 0; x < image.getWidth(); x += 2) {
            Ogre::ColourValue colour = image.getColourAt(x, y, 0);
            double level = (colour.r + colour.g + colour.b) / 3;
            sum += level;
            lit += level > 0.15;
            ++total;
        }
    litShare = double(lit) / total;
    meanLevel = sum / total;
}

// Share of the pixels in rows `top` to `bottom` that are not black.
double shownShare(const Ogre::Image& image, int top, int bottom)
{
    size_t shown = 0, total = 0;
    for (int y = top; y < bottom; ++y)
        for (size_t x = 0; x < image.getWidth(); x += 2) {
            Ogre::ColourValue colour = image.getColourAt(x, size_t(y), 0);
            shown += colour.r + colour.g + colour.b > 0.06f;
            ++total;
        }
    return double(shown) / total;
}

// Pixels of the boss warning's red lettering within `rows` of row `y`.
int warningPixelsAround(const Ogre::Image& image, int y, int rows)
{
    int count = 0;
    for (int row = std::max(0, y - rows); row < std::min(int(image.getHeight()), y + rows); ++row)
        for (size_t x = 0; x < image.getWidth(); ++x) {
            Ogre::ColourValue c = image.getColourAt(x, size_t(row), 0);
            count += c.r > 0.7f && c.g < 0.4f && c.b < 0.35f;
        }
    return count;
}

// The window row where the ship shows.
int shipRow()
{
    const Ogre::Vector3 ship(gHero->position[0], gHero->position[1], gHero->position[2]);
    const Ogre::Vector3 clip = gCamera->getProjectionMatrix() * (gCamera->getViewMatrix() * ship);
    return int((1 - clip.y) / 2 * 600);
}

// A level in play shows corridor up to the window's top edge; a tenth
// level's boss warning lies on the floor where the ship does not stand, and
// says what holds for the whole level: the floor stays in view from the
// boss's approach to the banner after its fall.
void showLevel(int level)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    const std::string name = "level-" + std::to_string(level);
    startGameInWindow(name);
    buildLevelInWindow(level);

    renderTicks(1);
    while (placementRuns())
        renderTicks(1);
    double lit, mean;
    measure(screenshot(name + "-formation-placed"), lit, mean);
    EXPECT_GT(lit, 0.3) << "corridor and ship are lit";

    renderTicks(250); // the intro's sweep ends looking straight down
    const std::string view = screenshot(name + "-play-view");
    measure(view, lit, mean);
    EXPECT_GT(lit, 0.5) << "corridor, ship and formation are lit";
    EXPECT_GT(mean, 0.15);
    Ogre::Image picture = loadPicture(view);
    EXPECT_GT(shownShare(picture, 0, 40), 0.9) << "no black band at the top";
    if (level % 10 == 0) {
        EXPECT_EQ(warningPixelsAround(picture, shipRow(), 50), 0) << "the warning is drawn clear of the ship";
        PictureBox aboveShip;
        aboveShip.width = 800;
        aboveShip.height = shipRow() - 50;
        EXPECT_EQ(readLettering(view, "r > 0.7 && g < 0.4 && b < 0.35", aboveShip), "BOSS LEVEL");
    }
}

} // namespace

TEST(LevelBuild, LevelOneInTheGameWindow) { showLevel(1); }

TEST(LevelBuild, LevelTenShowsCorridorToTheTopAndTheWarningClearOfTheShip) { showLevel(10); }

TEST(LevelBuild, LevelTwentyShowsCorridorToTheTopAndTheWarningClearOfTheShip) { showLevel(20); }

TEST(LevelBuild, LevelElevenInTheGameWindow) { showLevel(11); }
