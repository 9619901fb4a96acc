// How much the floor shadows darken the game's picture, against what the
// game computes for its light: a light whose shadows darken a pixel by
// levels that show keeps them, the game's own faint light draws none.

#include "app/Application.h"
#include "app/FloorShadows.h"
#include "app/PlayFrameListener.h"
#include "app/World.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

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

Darkening darkeningByShadows(const std::string& name)
{
    Ogre::Image cast = stillPicture(name + "-cast");
    std::vector<Ogre::Entity*> casters = floorShadowCasters();
    for (Ogre::Entity* caster : casters)
        caster->setCastShadows(false);
    Ogre::Image none = stillPicture(name + "-none");
    for (Ogre::Entity* caster : casters)
        caster->setCastShadows(true);
    Darkening darkening;
    forEachPixelPair(none, cast, [&](const Ogre::ColourValue& plain, const Ogre::ColourValue& shadowed) {
        int most = std::max(levelsAbove(plain, shadowed), 0);
        darkening.most = std::max(darkening.most, most);
        darkening.pixels += most > 0;
    });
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
