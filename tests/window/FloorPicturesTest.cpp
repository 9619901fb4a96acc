// The corridor's floor as the game draws it, against the floor drawn whole:
// every tile with all the cells of the floor's mesh and every light that
// reaches it, the side tiles beyond the walls and the mip levels, in the
// game's own window with its archives. The two pictures of one frame may
// differ only by the main light's faint light, which the tiles' outline
// spreads between their corners; the flashes' glow, the floor beside and
// under the walls and the far floor of the intro's low view are the same.

#include "app/CorridorScenery.h"
#include "app/FloorPatches.h"
#include "app/FloorView.h"
#include "app/GameStates.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/World.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

constexpr int INTRO_TICKS = 259; // the intro's sweep ends looking straight down
// The most that the main light's share of a floor pixel, a level or two,
// may come out otherwise between the tiles' corners.
constexpr int MAIN_LIGHT_LEVELS = 2;

struct Difference {
    int most = 0;   // levels, in the channel that differs most
    int beyond = 0; // pixels that differ by more than MAIN_LIGHT_LEVELS
};

Difference differenceOf(const Ogre::Image& a, const Ogre::Image& b)
{
    Difference difference;
    forEachPixelPair(a, b, [&](const Ogre::ColourValue& p, const Ogre::ColourValue& q) {
        int most = std::max(levelsAbove(p, q), levelsAbove(q, p));
        difference.most = std::max(difference.most, most);
        difference.beyond += most > MAIN_LIGHT_LEVELS;
    });
    return difference;
}

// Every tile drawn with the floor's own mesh in place of its outline, lit
// as any entity is, and nothing of the outline or its patches.
class CWholeFloor {
public:
    CWholeFloor()
    {
        chooseFloorViews(false);
        for (CCorridorSegment* segment : gSegments) {
            Ogre::Entity* whole = gSceneManager->createEntity("bg11.mesh");
            whole->setMaterial(segment->entity->getSubEntity(0)->getMaterial());
            whole->setCastShadows(false);
            segment->node->attachObject(whole);
            segment->entity->getSubEntity(0)->setVisible(false);
            wholes.push_back(whole);
        }
    }
    ~CWholeFloor()
    {
        for (size_t i = 0; i < wholes.size(); ++i) {
            gSegments[i]->node->detachObject(wholes[i]);
            gSceneManager->destroyEntity(wholes[i]);
            gSegments[i]->entity->getSubEntity(0)->setVisible(true);
        }
        chooseFloorViews(true);
    }

private:
    std::vector<Ogre::Entity*> wholes;
};

// The frame as the game draws it and as the whole floor draws it, play
// standing still in between.
Difference floorAgainstWholeFloor(const std::string& name)
{
    gStateSwitch.leave();
    Ogre::Image drawn = loadPicture(screenshot(name));
    Ogre::Image whole;
    {
        CWholeFloor wholeFloor;
        whole = loadPicture(screenshot(name + "-whole-floor"));
    }
    gStateSwitch.switchTo(gPlayListener);
    return differenceOf(drawn, whole);
}

int patchedTiles()
{
    int patched = 0;
    for (const CCorridorSegment* segment : gSegments)
        patched += floorPatchTriangles(segment->entity) > 0;
    return patched;
}

bool startLevel(int level, const std::string& name)
{
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        return false;
    startGameInWindow(name);
    playLevelInWindow(level);
    return true;
}

// The ship at one side of the field with fire held, and explosions over
// the floor ahead of it, their flashes lit.
void blastsBeside(int steer, int level)
{
    gHero->fireHeld = true;
    gHero->state = steer;
    renderTicks(90);
    for (float x : {120.0f, 400.0f, 680.0f}) {
        ASSERT_NE(startEmitter(x, gPlayHeight, gHeroLineZ - 250, 1.5f), nullptr) << "at level " << level;
        renderTicks(4);
    }
    ASSERT_GT(gActiveLightCount, 0);
}

} // namespace

// The intro's low camera sees the side tiles beyond the walls, and a
// camera high above sees the floor minified: both draw it as ever.
TEST(FloorPictures, TheIntrosLowViewAndAViewFromHighAboveShowTheWholeFloor)
{
    REQUIRE_DISPLAY();
    if (!startLevel(49, "floor-intro"))
        GTEST_SKIP() << "the game's archives are not built";
    CFloorView view = floorViewOf(*gCamera, *gViewport);
    EXPECT_TRUE(view.sideTilesWhole);
    Difference intro = floorAgainstWholeFloor("floor-intro");
    EXPECT_EQ(intro.beyond, 0) << "most " << intro.most;

    // Two floor texels and more to a pixel.
    gCameraNode->setPosition(0.5f * gCorridorWidth, 2500, gHeroLineZ - 300);
    gCameraNode->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    Difference high = floorAgainstWholeFloor("floor-high");
    EXPECT_EQ(high.beyond, 0) << "most " << high.most;
}

// In play, seen from straight above, with explosions' flashes lit over the
// floor and the ship at either side of the field, where the camera sees
// past one wall's top.
TEST(FloorPictures, PlayWithFlashesLitShowsTheFloorAsItsCellsDo)
{
    REQUIRE_DISPLAY();
    if (!startLevel(49, "floor-play"))
        GTEST_SKIP() << "the game's archives are not built";
    renderTicks(INTRO_TICKS);
    CFloorView view = floorViewOf(*gCamera, *gViewport);
    EXPECT_FALSE(view.mipLevels) << "the floor is only magnified from above";
    struct Case {
        const char* name;
        int steer;
    };
    for (Case c : {Case{"floor-play-left", STEER_LEFT}, Case{"floor-play-right", STEER_RIGHT}}) {
        blastsBeside(c.steer, 49);
        EXPECT_GT(patchedTiles(), 0) << c.name;
        Difference difference = floorAgainstWholeFloor(c.name);
        EXPECT_EQ(difference.beyond, 0) << c.name << ": most " << difference.most;
    }
}
