#include "app/FloorShadows.h"
#include "app/World.h"
#include "tests/headless/LevelFixture.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

// A point of a caster lands where the ray from the light through it meets
// the floor, above the light's foot or far to its side alike.
TEST(FloorShadows, ProjectionPutsEachPointOnTheFloorAlongTheLightsRay)
{
    struct Case {
        Ogre::Vector3 light, point;
        float floorY;
    };
    const Case cases[] = {
        {{400, 500, -300}, {400, 50, -300}, 0},    // straight below the light
        {{600, 500, -900}, {100, 50, -200}, 0},    // far to the side
        {{600, 500, -900}, {350, 120, -650}, 2.5f}, // a raised floor
        {{0, 300, 0}, {-80, 299, 40}, 0},           // just below the light
    };
    for (const Case& c : cases) {
        Ogre::Vector3 landed = floorProjection(c.light, c.floorY) * c.point;
        EXPECT_NEAR(landed.y, c.floorY, 1e-3f) << c.point;
        Ogre::Vector3 along = (c.point - c.light).normalisedCopy();
        Ogre::Vector3 reached = (landed - c.light).normalisedCopy();
        EXPECT_NEAR(along.dotProduct(reached), 1, 1e-5f) << c.point << " lands on the ray, beyond the point";
        EXPECT_GE((landed - c.light).length(), (c.point - c.light).length()) << c.point;
    }
}

namespace {

// Level 1 under the title scene's ambient light, as the game plays it; the
// main light is put back as world set-up made it afterwards.
class FloorShadowLight : public ::testing::Test {
protected:
    void SetUp() override
    {
        LevelTest::buildLevel(1);
        gSceneManager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        updateFloorShadows();
    }
    void TearDown() override
    {
        gMainLight->setDiffuseColour(1, 1, 1);
        gMainLight->setAttenuation(1600, 1.0f, gLightAttenuationLinear, gLightAttenuationQuadratic);
        updateFloorShadows();
    }

    static bool shadowsInScene()
    {
        for (const Ogre::MovableObject* object : gMainLightNode->getAttachedObjects())
            if (object->getMovableType() == "FloorShadows")
                return true;
        return false;
    }
};

} // namespace

// The framebuffer's whole levels decide: the brightest floor pixel loses a
// level as soon as the shadow's own colour falls below 255, and the shadows
// stay in the scene once that loss is one that shows.
TEST_F(FloorShadowLight, ShadowsStayInTheSceneWhileTheyDarkenAPixelVisibly)
{
    struct Case {
        const char* light;
        float diffuse, constant, linear, quadratic;
        int darkening;
        bool drawn;
    };
    const Case cases[] = {
        {"the game's main light", 1, 1, gLightAttenuationLinear, gLightAttenuationQuadratic, 2, false},
        {"at two fifths", 0.4f, 1, gLightAttenuationLinear, gLightAttenuationQuadratic, 1, false},
        {"at a fifth", 0.2f, 1, gLightAttenuationLinear, gLightAttenuationQuadratic, 0, false},
        {"falling off a little less", 1, 1, gLightAttenuationLinear, 0.0005f, 2, false},
        {"falling off less", 1, 1, gLightAttenuationLinear, 0.0004f, 3, true},
        {"without attenuation", 1, 1, 0, 0, 138, true},
        {"black", 0, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        gMainLight->setDiffuseColour(c.diffuse, c.diffuse, c.diffuse);
        gMainLight->setAttenuation(1600, c.constant, c.linear, c.quadratic);
        updateFloorShadows();
        EXPECT_EQ(floorShadowDarkening(), c.darkening) << c.light;
        EXPECT_EQ(shadowsInScene(), c.drawn) << c.light;
    }
}

// Out of the light's range the floor gets nothing from it to lose.
TEST_F(FloorShadowLight, ALightOutOfReachOfTheFloorCastsNone)
{
    gMainLight->setAttenuation(400, 1, 0, 0);
    updateFloorShadows();
    EXPECT_EQ(floorShadowDarkening(), 0);
    EXPECT_FALSE(shadowsInScene());
    gMainLight->setAttenuation(600, 1, 0, 0);
    updateFloorShadows();
    EXPECT_GT(floorShadowDarkening(), 0);
    EXPECT_TRUE(shadowsInScene());
}

// Shadows removed at the game's faint light come back, once, when it is
// strong, and the next level keeps them.
TEST_F(FloorShadowLight, AStrongLightAfterAWeakOneGetsItsShadowsBackOnce)
{
    ASSERT_FALSE(shadowsInScene());
    gMainLight->setAttenuation(1600, 1, 0, 0);
    updateFloorShadows();
    updateFloorShadows();
    EXPECT_EQ(gMainLightNode->numAttachedObjects(), 2u) << "the light and one shadow queue";
    LevelTest::buildLevel(2);
    EXPECT_TRUE(shadowsInScene());
}
