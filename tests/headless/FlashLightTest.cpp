// Flash lights and bonus billboards.

#include "tests/headless/CombatFixture.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "objects/FlashLight.h"

#include <OgreBillboardSet.h>
#include <OgreLight.h>
#include <OgreSceneNode.h>
#include <OgreTextureUnitState.h>

#include <vector>

using namespace CombatTest;

namespace {

class FlashLight : public CombatFixture {
protected:
    // The fade is read from the texture unit's manual alpha, which is where a bonus keeps it, and
    // not from a billboard colour.
    static float unitAlpha(const CTheBonus* bonus)
    {
        return bonus->unit->getAlphaBlendMode().alphaArg1;
    }
};

TEST_F(FlashLight, GrowsHoldsAndShrinks)
{
    CTheLight* light = startLight(400, 100, CAMERA_Z, gFlashRange, gFlashSpeed, LIGHT_YELLOW);
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->light->getVisible());
    EXPECT_EQ(light->light->getDiffuseColour(), Ogre::ColourValue(1, 1, 0, 1));
    EXPECT_FLOAT_EQ(light->light->getAttenuationRange(), 400);
    std::vector<float> ranges;
    for (int tick = 0; tick < 4; ++tick) {
        light->update();
        ranges.push_back(light->range);
    }
    // From 400 the range grows by 120 a tick to 760. The fourth update adds nothing and is already
    // the first of the six held ticks, which is why only five more follow.
    EXPECT_EQ(ranges, (std::vector<float>{520, 640, 760, 760}));
    EXPECT_FALSE(light->growing);
    for (int tick = 0; tick < 5; ++tick)
        light->update();
    EXPECT_FLOAT_EQ(light->range, 760) << "holds for 6 ticks";
    light->update();
    EXPECT_FLOAT_EQ(light->range, 720);
    EXPECT_FLOAT_EQ(light->light->getAttenuationRange(), 720);
    // Ogre sets range and attenuation factors in one call, so each change of range has to pass the
    // linear factor again.
    EXPECT_FLOAT_EQ(light->light->getAttenuationLinear(), gLightAttenuationLinear);
    int ticks = 0;
    while (!light->finished && ticks < 100) {
        light->update();
        ++ticks;
    }
    // The range falls by 40 a tick, and 720 / 40 = 18 updates bring it to 0.
    EXPECT_EQ(ticks, 18);
    // Updating only marks the light finished; a whole frame is needed to retire it, which lowers
    // the count, hides the light and takes its node out of the scene.
    play();
    EXPECT_EQ(gActiveLightCount, 0);
    EXPECT_FALSE(light->light->getVisible());
    EXPECT_FALSE(light->node->isInSceneGraph());
}

TEST_F(FlashLight, ThreeLightsAtMost)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(startLight(400, 100, CAMERA_Z, gFlashRange, gFlashSpeed, LIGHT_BLUE), nullptr);
    EXPECT_EQ(startLight(400, 100, CAMERA_Z, gFlashRange, gFlashSpeed, LIGHT_BLUE), nullptr);
    EXPECT_EQ(gActiveLightCount, 3);
}

TEST_F(FlashLight, BonusIsCreditedAtOnceAndShownHalfASecondLater)
{
    CTheBonus* bonus = showBonus(BONUS_MISSILE, 20, 300, gCameraPos.z + 350);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(gLevelScore, 2000) << "credited before it shows";
    // The place asked for, x 20 and z 350 past the camera, is pulled in to 128 and 200, and the
    // height is set to 1 whatever was passed.
    EXPECT_EQ(bonus->node->getPosition(), Ogre::Vector3(128, 1, gCameraPos.z + 200));
    EXPECT_FALSE(bonus->node->isInSceneGraph());
    EXPECT_EQ(bonus->billboardSet->getMaterialName(), "b3" + std::to_string(bonus->id));
    for (int tick = 0; tick < 29; ++tick)
        bonus->update();
    EXPECT_FALSE(bonus->shown);
    bonus->update();
    EXPECT_TRUE(bonus->shown);
    EXPECT_TRUE(bonus->node->isInSceneGraph());
    // Starts at 1 because the update that showed the bonus is the first of its 60 ticks at full
    // alpha.
    for (int tick = 1; tick < 60; ++tick)
        bonus->update();
    EXPECT_FLOAT_EQ(unitAlpha(bonus), 1) << "stands for a second";
    bonus->update();
    EXPECT_FLOAT_EQ(unitAlpha(bonus), 0.95f);
    // The step to 0.95 counts as the first of the fade: 1 / 0.05 gives 20 ticks, give or take
    // rounding.
    int ticks = 1;
    while (!bonus->finished && ticks < 100) {
        bonus->update();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 20, 1) << "and fades in 20 ticks";
}

TEST_F(FlashLight, ABonusIsCreditedWhenNoBillboardIsFree)
{
    for (int bonus = 0; bonus < 20; ++bonus)
        ASSERT_NE(showBonus(BONUS_CRASH, 400, 1, CAMERA_Z), nullptr);
    EXPECT_EQ(showBonus(BONUS_MISSILE, 400, 1, CAMERA_Z), nullptr) << "every billboard is in use";
    // The refused bonus still adds its 2000 to the twenty crashes at 1000 each, so the score must
    // not depend on the returned pointer.
    EXPECT_EQ(gLevelScore, 20 * 1000 + 2000);
}

TEST_F(FlashLight, BonusesOfOneKindFadeApart)
{
    CTheBonus* first = showBonus(BONUS_CRASH, 400, 1, CAMERA_Z);
    CTheBonus* second = showBonus(BONUS_CRASH, 300, 1, CAMERA_Z);
    EXPECT_EQ(gLevelScore, 2000);
    EXPECT_NE(first->unit, second->unit) << "each has its own copy of the picture";
    // Update 30 shows a bonus, it stands through update 89, and 90 is the first fading step. After
    // 95 updates six steps leave 0.7; after 91, two leave 0.9. With a shared texture unit both
    // would read the same alpha.
    for (int tick = 0; tick < 95; ++tick)
        first->update();
    for (int tick = 0; tick < 91; ++tick)
        second->update();
    EXPECT_NEAR(unitAlpha(first), 0.7f, 1e-4);
    EXPECT_NEAR(unitAlpha(second), 0.9f, 1e-4);
}

} // namespace
