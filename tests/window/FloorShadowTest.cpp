// The shadows on the corridor floor in the game's own window, with the
// game's archives: who casts, and what a shadow does to the floor.

#include "app/CorridorScenery.h"
#include "app/FloorShadows.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace TestSupport;

namespace {

constexpr int INTRO_TICKS = 259; // the intro's sweep ends looking straight down

bool startLevel(int level, const std::string& name)
{
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        return false;
    startGameInWindow(name);
    playLevelInWindow(level);
    renderTicks(INTRO_TICKS);
    return true;
}

bool casts(Ogre::Entity* entity)
{
    std::vector<Ogre::Entity*> casters = floorShadowCasters();
    return std::find(casters.begin(), casters.end(), entity) != casters.end();
}

} // namespace

TEST(FloorShadowsInWindow, TheShipAndTheFormationCastButShotsDebrisFloorsAndWallsDoNot)
{
    REQUIRE_DISPLAY();
    if (!startLevel(1, "floor-shadow-casters"))
        GTEST_SKIP() << "the game's archives are not built";
    gHero->fireHeld = true;
    renderTicks(10);
    ASSERT_NE(startEmitter(gHero->position[0], gHero->position[1], gHero->position[2] - 200, 1.5f), nullptr);
    renderTicks(3);

    EXPECT_TRUE(casts(gHero->entity));
    int enemies = 0, lasers = 0;
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        CCollideableObject* object = node->collideable();
        if (object->category == CATEGORY_ENEMY && object->kind != KIND_BOSS) {
            EXPECT_TRUE(casts(static_cast<CTheEnemyBase*>(object)->entity)) << "enemy of kind " << object->kind;
            ++enemies;
        } else if (object->category == CATEGORY_LASER) {
            EXPECT_FALSE(casts(static_cast<CTheLaser*>(object)->entity)) << "a shot";
            ++lasers;
        }
    }
    EXPECT_GT(enemies, 0);
    EXPECT_GT(lasers, 0);
    // The pieces the explosion threw, in flight: the idle ones in their pool
    // are out of the scene and could not cast whatever they were made of.
    int pieces = 0;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PIECES) {
            EXPECT_FALSE(casts(static_cast<CThePiece*>(node->nonCollideable())->entity)) << "debris";
            ++pieces;
        }
    EXPECT_GT(pieces, 0);
    for (CCorridorSegment* segment : gSegments)
        EXPECT_FALSE(casts(segment->entity)) << "the floor";
    for (CCorridorBarrier* barrier : gBarriers)
        EXPECT_FALSE(casts(barrier->entity)) << "a wall";
}

TEST(FloorShadowsInWindow, TheBossCasts)
{
    REQUIRE_DISPLAY();
    if (!startLevel(10, "floor-shadow-boss"))
        GTEST_SKIP() << "the game's archives are not built";
    EXPECT_TRUE(casts(gBosses[0]->entity));
    EXPECT_TRUE(casts(gHero->entity));
}

// The main light is too weak at the floor for its shadows to show in play;
// made strong, the ship's shadow darkens the floor where the light's ray
// through the ship meets it, and nothing else.
TEST(FloorShadowsInWindow, AStrongMainLightDarkensTheFloorWhereTheShipsShadowFalls)
{
    REQUIRE_DISPLAY();
    if (!startLevel(1, "floor-shadow-picture"))
        GTEST_SKIP() << "the game's archives are not built";
    Ogre::Vector3 ship = gHero->entity->getParentSceneNode()->_getDerivedPosition();
    // Beside and behind the ship, so that the shadow falls ahead of it and
    // to its left, clear of the ship itself.
    gMainLightNode->setPosition(ship + Ogre::Vector3(600, 450, 300));
    gMainLight->setAttenuation(5000, 1, 0, 0);
    updateFloorShadows();
    Ogre::Vector3 light = gMainLightNode->_getDerivedPosition();
    Ogre::Vector2 shadow = onScreen(floorProjection(light, floorSurfaceY()) * ship);
    Ogre::Vector2 elsewhere = shadow + Ogre::Vector2(0, -200);

    Ogre::Image cast = loadPicture(screenshot("floor-shadow-cast"));
    gHero->entity->setCastShadows(false);
    Ogre::Image none = loadPicture(screenshot("floor-shadow-none"));
    gHero->entity->setCastShadows(true);

    double floorLit = brightnessAround(none, shadow, 4);
    EXPECT_GT(floorLit, 0.1);
    EXPECT_LT(brightnessAround(cast, shadow, 4), 0.8 * floorLit) << "the shadow at " << shadow;
    EXPECT_NEAR(brightnessAround(cast, elsewhere, 10), brightnessAround(none, elsewhere, 10), 0.01);
}
