// The ship firing and an explosion on level 1 in the real game window, with
// the game's own archives.

#include "app/Application.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreArchiveManager.h>
#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

TEST(CombatPicture, ShipFiringAndAnExplosion)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startGameInWindow("combat");
    playLevelInWindow(1);
    renderTicks(259); // the intro's sweep ends looking straight down
    ASSERT_EQ(gHeroNode->currentListId, LIST_ACTIVE_COLLIDEABLE) << "the ship is in play";

    // A point 120 units ahead of the left gun, since ahead is toward smaller z. It is fixed before
    // firing, and both pictures are measured at this same point.
    Ogre::Vector3 ahead(gHero->position[0] - gHero->gunOffset, gPlayHeight, gHero->position[2] - 120);
    Ogre::Image quiet = loadPicture(screenshot("combat-before-firing"));
    gHero->fireHeld = true;
    renderTicks(15);
    Ogre::Image firing = loadPicture(screenshot("combat-firing"));
    // Any rise in brightness passes here; the explosion below has to clear a margin.
    EXPECT_GT(brightnessAround(firing, onScreen(ahead), 40), brightnessAround(quiet, onScreen(ahead), 40))
        << "shots in front of the left gun";
    // Fire is let go before the second pair of pictures, and the 29 ticks that follow run without
    // it held.
    gHero->fireHeld = false;

    // Ahead of the ship and to its right, away from the left gun's line that was measured above.
    Ogre::Vector3 blast(gHero->position[0] + 150, gPlayHeight, gHero->position[2] - 250);
    renderTicks(29);
    Ogre::Image before = loadPicture(screenshot("combat-before-explosion"));
    // Without an emitter there would be nothing to compare, so a null result stops the test here.
    ASSERT_NE(startEmitter(blast.x, blast.y, blast.z, 1.7f), nullptr);
    renderTicks(7);
    Ogre::Image explosion = loadPicture(screenshot("combat-explosion"));
    // The margin keeps small changes in the scene from passing as a blast: a brightness of 0.20
    // before has to exceed 0.25 after.
    EXPECT_GT(brightnessAround(explosion, onScreen(blast), 50),
              brightnessAround(before, onScreen(blast), 50) + 0.05)
        << "flashes where the explosion is";
}
