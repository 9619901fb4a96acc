#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameWorld.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSubEntity.h>
#include <OgreSceneNode.h>

#include <cstring>

using namespace TestSupport;

namespace {

class Awards : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        std::memset(&gProfileStore->current, 0, sizeof gProfileStore->current);
        for (bool& flag : gLevelAwards)
            flag = false;
        hideAchievementDisplay();
        gAwardReady = false;
        gLevelScore = 0;
        gLevelLivesDelta = 0;
        gLostLife = false;
        gSpeedFactor = 1;
        // The award pictures come with the game's archives; stand-ins here.
        for (int n = 1; n <= 8; ++n)
            standInMaterials({"a" + std::to_string(n)});
    }

    // A level end that counts for the streaks: the camera stands at the
    // scroll target on a level that is not its group's first.
    static void countedLevelEnd()
    {
        gLevelGroup = 1;
        gLevel = 5;
        gScrollTargetZ = gCameraPos.z = -1200;
        awardAchievement(AWARD_STREAK_3);
        awardAchievement(AWARD_STREAK_10);
    }
};

} // namespace

TEST_F(Awards, AHeldAwardIsNeverTestedAgain)
{
    gProfileStore->current.awards[AWARD_QUICK_LEVEL] = 1;
    gLevelTimerStopped = false;
    gLevelTimerTicks = 10;
    awardAchievement(AWARD_QUICK_LEVEL);
    EXPECT_FALSE(gLevelTimerStopped) << "the timer of a held award runs on";
    EXPECT_EQ(gLevelScore, 0);

    gProfileStore->current.awards[AWARD_STREAK_3] = 1;
    gProfileStore->setNoLossStreak(2);
    countedLevelEnd(); // award 7 raises it, award 6 does not
    EXPECT_EQ(gProfileStore->noLossStreak(), 3);
}

TEST_F(Awards, AGrantScoresAndTheNewestAwardIsShownFirst)
{
    gLevelTimerTicks = 100;
    awardAchievement(AWARD_QUICK_LEVEL);
    gPowerupsReleased = gPowerupsCollected = 4;
    awardAchievement(AWARD_ALL_POWERUPS);
    EXPECT_EQ(gLevelScore, 2 * AWARD_POINTS);
    EXPECT_TRUE(gLevelAwards[AWARD_QUICK_LEVEL] && gLevelAwards[AWARD_ALL_POWERUPS]);
    ASSERT_EQ(gAwardQueue, (std::vector<int>{2, 3}));
    stepAchievementDisplay();
    EXPECT_EQ(gAwardShieldEntity->getSubEntity(0)->getMaterialName(), "a3");
    EXPECT_EQ(gAwardQueue, std::vector<int>{2});
    EXPECT_TRUE(gAwardShieldNode->isInSceneGraph());
}

TEST_F(Awards, StreakAwardsComeAtTheThirdAndNinthCountedLevelEnds)
{
    gProfileStore->setNoLossStreak(0);
    for (int end = 1; end <= 9; ++end) {
        countedLevelEnd();
        EXPECT_EQ(gLevelAwards[AWARD_STREAK_3], end >= 3) << "level end " << end;
        EXPECT_EQ(gLevelAwards[AWARD_STREAK_10], end >= 9) << "level end " << end;
    }
}

TEST_F(Awards, ALostLifeEndsTheStreak)
{
    gProfileStore->setNoLossStreak(2);
    gLostLife = true;
    countedLevelEnd();
    EXPECT_EQ(gProfileStore->noLossStreak(), 0);
    EXPECT_FALSE(gLevelAwards[AWARD_STREAK_3]);
    EXPECT_FALSE(gLostLife);
}

TEST_F(Awards, TimedAwardsAndCrashBonuses)
{
    gLevel = 25;
    gLevelTimerTicks = 10;
    awardAchievement(AWARD_QUICK_BOSS);
    EXPECT_FALSE(gLevelAwards[AWARD_QUICK_BOSS]) << "only a tenth level can grant it";
    gLevel = 30;
    gLevelTimerTicks = 300 * gTicksPerSecond + 1;
    awardAchievement(AWARD_QUICK_BOSS);
    EXPECT_FALSE(gLevelAwards[AWARD_QUICK_BOSS]);
    EXPECT_TRUE(gLevelTimerStopped);

    // Crash bonuses are counted across level starts until a display ends.
    gBonusEvents = 4;
    awardAchievement(AWARD_FIVE_BONUSES);
    EXPECT_FALSE(gLevelAwards[AWARD_FIVE_BONUSES]);
    gBonusEvents = 5;
    awardAchievement(AWARD_FIVE_BONUSES);
    EXPECT_TRUE(gLevelAwards[AWARD_FIVE_BONUSES]);
}

// The harvest of an in-place advance counts from its tenth points drop,
// and only when every drop was picked up.
TEST_F(Awards, APointsHarvestNeedsTenDropsEachPickedUp)
{
    struct Case {
        int drops, pickups;
        bool advancing, granted;
    };
    const Case cases[] = {{10, 10, true, true}, {9, 9, true, false}, {10, 9, true, false}, {11, 11, true, true},
                          {10, 10, false, false}};
    for (const Case& c : cases) {
        gLevelAwards[AWARD_POINTS_HARVEST] = false;
        gBonusDrops = c.drops;
        gBonusPickups = c.pickups;
        gLevelAdvancing = c.advancing;
        awardAchievement(AWARD_POINTS_HARVEST);
        EXPECT_EQ(gLevelAwards[AWARD_POINTS_HARVEST], c.granted)
            << c.pickups << " of " << c.drops << (c.advancing ? " in" : " out of") << " an advance";
    }
    gLevelAdvancing = false;
}

TEST_F(Awards, TheShieldSlidesFartherOnANarrowWindow)
{
    for (auto [aspect, slide] : {std::pair<float, float>{4.0f / 3, -240}, {16.0f / 9, -160}}) {
        gCamera->setAspectRatio(aspect);
        gAwardQueue = {1};
        showNextAchievement();
        EXPECT_FLOAT_EQ(gAwardSlide, slide) << "aspect " << aspect;
        EXPECT_FLOAT_EQ(gAwardShieldX, gCorridorWidth);
    }
}

TEST_F(Awards, ADisplayRunsItsPhasesThenEnds)
{
    gHero->unharmed = true;
    gHero->energy = 100;
    awardAchievement(AWARD_FLAWLESS);
    stepAchievementDisplay(); // the shield is set up, the listener registered
    EXPECT_TRUE(gAwardSlidingIn);
    EXPECT_TRUE(gAwardListenerAdded);
    gMusicDucking = false;    // no music plays in this test
    for (int step = 0; step < 10; ++step)
        stepAchievementDisplay(); // the first award waits ten steps
    EXPECT_TRUE(gAwardSlidingIn);
    int steps = 0;
    while (!gAwardReady && steps < 1000) {
        stepAchievementDisplay();
        ++steps;
    }
    // 0.1 s in, 4.1 s turning, 0.2 s out, each phase ending a step after
    // its time is up.
    EXPECT_EQ(steps, 7 + 247 + 13);
    stepAchievementDisplay();
    EXPECT_FALSE(gAwardShieldNode->isInSceneGraph());
    EXPECT_FALSE(gAwardListenerAdded);
}

// After a beaten boss the level's music has faded out and stopped before
// the display comes: the display waits out its fade all the same and then
// shows the award.
TEST_F(Awards, ADisplayWithNoTrackPlayingStillShowsItsAward)
{
    gCurrentTrack = -1;
    gHero->unharmed = true;
    gHero->energy = 100;
    awardAchievement(AWARD_FLAWLESS);
    stepAchievementDisplay();
    for (int step = 0; step < 10; ++step)
        stepAchievementDisplay();
    int steps = 0;
    while (gMusicDucking && steps < 100) {
        stepAchievementDisplay();
        ++steps;
    }
    EXPECT_EQ(steps, 31) << "the fade from 90 takes 30 ticks, then it ends";
    for (int step = 0; step < 8; ++step)
        stepAchievementDisplay();
    EXPECT_TRUE(gAwardSpinning) << "the shield has slid in";
}
