/*
 * Steps three activities by hand, the award sweep, the level timer and the award display, and
 * checks the award globals they leave behind. The tests call update() directly, so each call
 * stands for one frame or tick. The sweep fills gLevelAwards and then starts a display activity,
 * which takes its award from gAwardQueue. Because all of this is global state, SetUp clears the
 * held and granted awards and TearDown ends a display that is still up.
 */
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/Awards.h"
#include "app/GameTime.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/StateFlags.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameWorld.h"

#include <OgreRoot.h>

#include <algorithm>

using namespace TestSupport;

namespace {

class AwardSteps : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        // An award the profile already holds is not tested again, so one left over from an earlier
        // test would never be granted here.
        std::fill(std::begin(gProfileStore->current.awards), std::end(gProfileStore->current.awards), 0);
        std::fill(std::begin(gLevelAwards), std::end(gLevelAwards), false);
        gPaused = false;
        gSpeedFactor = 1;
    }

    void TearDown() override { endAchievementDisplay(); }

    // Finds the first activity of this kind that has not finished, or null. Finished ones are
    // passed over because they may still be linked in the list.
    static CActivity* runningOf(int type)
    {
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
            if (node->nonCollideable()->kind == type && !node->nonCollideable()->finished)
                return static_cast<CActivity*>(node->nonCollideable());
        return nullptr;
    }
};

} // namespace

// Award 5 belongs to the end of the in-place advance; the sweep passes it by.
TEST_F(AwardSteps, TheSweepChecksOneAwardAFrameSkipsTheHarvestAndThenStartsTheDisplay)
{
    gHero->unharmed = true;
    gHero->energy = 100;
    gLevelLivesDelta = 0;
    gLevelAdvancing = true;
    // Twelve drops, all picked up during an advance, meet the harvest's conditions, so only the
    // sweep's skipping can leave that award ungranted.
    gBonusDrops = gBonusPickups = 12;
    gLevelTimerTicks = 0;
    startAwardSweep();
    CActivity* sweep = runningOf(ACT_AWARD_SWEEP);
    ASSERT_NE(sweep, nullptr);
    // Ten updates run all the checks; the display must wait for the eleventh, which also finishes
    // the sweep.
    for (int frame = 1; frame <= 10; ++frame)
        sweep->update();
    EXPECT_TRUE(gLevelAwards[AWARD_FLAWLESS]);
    EXPECT_TRUE(gLevelAwards[AWARD_QUICK_LEVEL]);
    EXPECT_FALSE(gLevelAwards[AWARD_POINTS_HARVEST]) << "not checked by the sweep";
    EXPECT_EQ(runningOf(ACT_AWARD_DISPLAY), nullptr);
    sweep->update();
    EXPECT_TRUE(sweep->finished) << "eleven frames";
    CActivity* display = runningOf(ACT_AWARD_DISPLAY);
    ASSERT_NE(display, nullptr);
    EXPECT_FLOAT_EQ(display->delay, 60);

    awardAchievement(AWARD_POINTS_HARVEST);
    EXPECT_TRUE(gLevelAwards[AWARD_POINTS_HARVEST]) << "its conditions held all along";
}

// The timer counts the ticks play steps, one a step: all of a slow frame's
// ticks, and none of the time that a frame too long to step whole drops.
TEST_F(AwardSteps, TheLevelTimerCountsTheTicksPlayStepsUntilItIsStopped)
{
    CActivity* timer = startActivity(ACT_LEVEL_TIMER, -1, 0);
    CTickClock clock;
    // The 40-tick frame is cut to MAX_STEPS_PER_FRAME, while the 3 and the 1 count whole.
    for (float frameTicks : {3.0f, 40.0f, 1.0f}) {
        gFrameTicks = frameTicks; // as the play state takes a frame
        runTicks(clock, gFrameTicks, [&] { timer->update(); }, [] { return true; });
    }
    EXPECT_FLOAT_EQ(gLevelTimerTicks, 3 + MAX_STEPS_PER_FRAME + 1);
    // The stop takes effect at the next update, which ends the activity without adding a tick.
    gLevelTimerStopped = true;
    timer->update();
    EXPECT_TRUE(timer->finished);
    EXPECT_FALSE(gLevelTimerRunning);
    EXPECT_FLOAT_EQ(gLevelTimerTicks, 3 + MAX_STEPS_PER_FRAME + 1);
}

TEST_F(AwardSteps, ADisplayActivityStepsTheDisplayOnce)
{
    gAwardQueue = {AWARD_STREAK_3};
    gAwardReady = true;
    CActivity* display = startActivity(ACT_AWARD_DISPLAY, -1, 0);
    display->update();
    EXPECT_TRUE(display->finished);
    EXPECT_TRUE(gAwardListenerAdded) << "the display took the award and its listener";
    EXPECT_TRUE(gAwardQueue.empty());
}
