#include "app/Activity.h"
#include "app/Application.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/PlayFrameListener.h"
#include "app/ReinforcementSequences.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/GameWindow.h"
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
    measure(screenshot(name + "-play-view"), lit, mean);
    EXPECT_GT(lit, 0.5) << "corridor, ship and formation are lit";
    EXPECT_GT(mean, 0.15);
}

} // namespace

TEST(LevelBuild, LevelOneInTheGameWindow) { showLevel(1); }

TEST(LevelBuild, LevelElevenInTheGameWindow) { showLevel(11); }
