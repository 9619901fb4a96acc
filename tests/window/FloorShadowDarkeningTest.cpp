// How much the floor shadows darken the game's picture, against what the
// game computes for its light: a light whose shadows darken a pixel by
// levels that show keeps them, the game's own faint light draws none.

#include "app/Application.h"
#include "app/FloorShadows.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayFrameListener.h"
#include "app/World.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using namespace TestSupport;

namespace {

// A frame of the world as it stands: no tick runs, nothing moves.
Ogre::Image stillPicture(const std::string& name)
{
    OgreBites::WindowEventUtilities::messagePump();
    gRoot->renderOneFrame(0);
    const std::string path = testOutputPath(name + ".png");
    gWindow->writeContentsToFile(path);
    return loadPicture(path);
}

struct Darkening {
    int most = 0;    // levels, in the channel that changed most
    int pixels = 0;  // that changed at all
};

// Per pixel, row by row: the levels by which `shadowed` is darker than
// `plain` in the channel that changed most.
std::vector<int> darkeningPerPixel(const Ogre::Image& shadowed, const Ogre::Image& plain)
{
    std::vector<int> levels;
    forEachPixelPair(plain, shadowed, [&](const Ogre::ColourValue& lit, const Ogre::ColourValue& dark) {
        levels.push_back(std::max(levelsAbove(lit, dark), 0));
    });
    return levels;
}

// The picture with only `casting` of the world's `casters` casting.
Ogre::Image pictureCastBy(const std::vector<Ogre::Entity*>& casters, const std::vector<Ogre::Entity*>& casting,
                          const std::string& name)
{
    for (Ogre::Entity* caster : casters)
        caster->setCastShadows(std::find(casting.begin(), casting.end(), caster) != casting.end());
    Ogre::Image picture = stillPicture(name);
    for (Ogre::Entity* caster : casters)
        caster->setCastShadows(true);
    return picture;
}

Darkening darkeningByShadows(const std::string& name)
{
    std::vector<Ogre::Entity*> casters = floorShadowCasters();
    Ogre::Image cast = pictureCastBy(casters, casters, name + "-cast");
    Ogre::Image none = pictureCastBy(casters, {}, name + "-none");
    Darkening darkening;
    for (int most : darkeningPerPixel(cast, none)) {
        darkening.most = std::max(darkening.most, most);
        darkening.pixels += most > 0;
    }
    return darkening;
}

} // namespace

TEST(FloorShadowsInWindow, ThePictureDarkensByTheLevelsComputedForTheLightOnceTheyShow)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startGameInWindow("floor-shadow-darkening");
    playLevelInWindow(1);
    renderTicks(259); // the intro's sweep ends looking straight down over the formation
    gRoot->removeFrameListener(gPlayListener);
    // At twice the light the shadow's colour, 251.7 levels, is rounded to 252, not cut to 251.
    struct Case {
        float diffuse;
        int computed, shown;
    };
    for (Case c : {Case{2, 3, 3}, Case{1, 2, 0}, Case{0.4f, 1, 0}}) {
        gMainLight->setDiffuseColour(c.diffuse, c.diffuse, c.diffuse);
        updateFloorShadows();
        ASSERT_EQ(floorShadowDarkening(), c.computed) << "at " << c.diffuse;
        Darkening darkening = darkeningByShadows("floor-shadow-darkening-" + std::to_string(int(100 * c.diffuse)));
        EXPECT_EQ(darkening.most, c.shown) << "at " << c.diffuse;
        EXPECT_EQ(darkening.pixels > 0, c.shown > 0) << "at " << c.diffuse;
    }
    gMainLight->setDiffuseColour(1, 1, 1);
    updateFloorShadows();
}

// Where two shadows fall on one piece of floor, it is darkened once: no
// pixel under both is darker than under the darker of the two alone.
TEST(FloorShadowsInWindow, TwoShadowsOverlappingAreNoDarkerThanOne)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startGameInWindow("floor-shadow-overlap");
    playLevelInWindow(1);
    renderTicks(259);
    gRoot->removeFrameListener(gPlayListener);
    // A strong light beside and behind the ship throws the shadows clear of
    // their casters; an enemy of the formation beside the ship throws its
    // shadow over a part of the ship's.
    const Ogre::Vector3 ship = gHero->node->_getDerivedPosition();
    gMainLightNode->setPosition(ship + Ogre::Vector3(600, 450, 300));
    gMainLight->setAttenuation(5000, 1, 0, 0);
    updateFloorShadows();
    CTheEnemyBase* enemy = nullptr;
    for (CObjectNode* node = gActiveCollideables->head; node && !enemy; node = node->next)
        if (node->collideable()->category == CATEGORY_ENEMY)
            enemy = static_cast<CTheEnemyBase*>(node->collideable());
    ASSERT_NE(enemy, nullptr) << "level 1 has its formation";
    enemy->node->_setDerivedPosition(ship + Ogre::Vector3(40, 0, 0));

    const std::vector<Ogre::Entity*> casters = floorShadowCasters();
    Ogre::Image none = pictureCastBy(casters, {}, "floor-shadow-overlap-none");
    std::vector<int> ofShip = darkeningPerPixel(pictureCastBy(casters, {gHero->entity}, "floor-shadow-overlap-ship"), none);
    std::vector<int> ofEnemy =
        darkeningPerPixel(pictureCastBy(casters, {enemy->entity}, "floor-shadow-overlap-enemy"), none);
    std::vector<int> ofBoth =
        darkeningPerPixel(pictureCastBy(casters, {gHero->entity, enemy->entity}, "floor-shadow-overlap-both"), none);
    int underBoth = 0, darker = 0;
    for (size_t i = 0; i < ofBoth.size(); ++i) {
        if (ofShip[i] == 0 || ofEnemy[i] == 0)
            continue;
        ++underBoth;
        darker += ofBoth[i] > std::max(ofShip[i], ofEnemy[i]) + 1; // a level for rounding
    }
    EXPECT_GT(underBoth, 100) << "the two shadows overlap on the screen";
    EXPECT_EQ(darker, 0) << "of " << underBoth << " pixels under both shadows";
}
