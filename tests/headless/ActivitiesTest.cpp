/*
 * Checks how the game's timed effects start, wait, run and end, seen through the globals they
 * change. The tests start activities with a duration and a delay, step them by hand or through a
 * walk of the object list, and compare update counts, flags and timers. A running flag makes a
 * second start of the same kind finish at once, so the fixture puts the world back before a test
 * begins.
 */
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/GameTime.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"
#include "app/ObjectPools.h"
#include "tests/support/GameWorld.h"

#include <set>

using namespace TestSupport;

namespace {

class Activities : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The pause flag and speed factor are globals, so a test that stopped half-way could leave
        // them changed; they are set again after the base set-up.
        HeadlessTest::SetUp();
        resetWorld();
        gShield->reset(); // the barrier rises on a level's pools, as in play
        gPaused = false;
        gSpeedFactor = 1;
    }

    static int activeCount() { return gActiveNonCollideables->countNodes(); }
};

} // namespace

// A type without a step of its own shows the common timing alone.
TEST_F(Activities, DelayAndDurationCountTicks)
{
    struct Case {
        float duration, delay;
        int updates;
    } cases[] = {
        {0, 60, 61}, // the update that takes the delay to 0 does not step
        {10, 0, 11}, // steps while elapsed is at most 10, finishes above it
        {10, 30, 41},
    };
    // With delay 30 and duration 10, 30 updates use up the delay and 11 more take elapsed past 10,
    // which makes 41.
    for (const Case& c : cases) {
        CActivity* activity = startActivity(ACT_SAVE_CAMERA, c.duration, c.delay);
        ASSERT_NE(activity, nullptr);
        EXPECT_EQ(updatesUntilFinished(activity), c.updates)
            << "duration " << c.duration << ", delay " << c.delay;
    }
    CActivity* untimed = startActivity(ACT_SAVE_CAMERA, -1, 0);
    EXPECT_FALSE(untimed->timed);
    EXPECT_EQ(updatesUntilFinished(untimed, 500), -1) << "-1 runs until its own step ends it";
}

TEST_F(Activities, NothingAdvancesWhilePaused)
{
    CActivity* activity = startActivity(ACT_SAVE_CAMERA, 5, 10);
    gPaused = true;
    // A hundred updates are far more than the 16 this activity needs, so progress made during the
    // pause would show.
    for (int i = 0; i < 100; ++i)
        activity->update();
    EXPECT_FLOAT_EQ(activity->delay, 10);
    EXPECT_FALSE(activity->finished);
    gPaused = false;
    EXPECT_EQ(updatesUntilFinished(activity), 10 + 6);
}

TEST_F(Activities, RefusedStartsFinishAtOnceAndRetuneTheRunningOne)
{
    CActivity* rapid = startActivity(ACT_RAPID_FIRE, -1, 0);
    EXPECT_FALSE(rapid->finished);
    EXPECT_FLOAT_EQ(gHero->fireInterval, 0.05f);
    // 12 differs from the full 240, so the check below can tell a restarted timer from one left
    // alone.
    gRapidFireTimer = 12;
    CActivity* second = startActivity(ACT_RAPID_FIRE, -1, 0);
    EXPECT_TRUE(second->finished);
    EXPECT_FLOAT_EQ(gRapidFireTimer, 240) << "the running timer starts again";

    startActivity(ACT_SHIELD, -1, 0);
    gShieldTimer = 7;
    EXPECT_TRUE(startActivity(ACT_SHIELD, -1, 0)->finished);
    EXPECT_FLOAT_EQ(gShieldTimer, 420);

    CActivity* shake = startActivity(ACT_CAMERA_SHAKE, -1, 0);
    EXPECT_FALSE(shake->finished);
    EXPECT_TRUE(gShakeRunning);
    CShakeParameter stronger{7, true};
    EXPECT_TRUE(startActivity(ACT_CAMERA_SHAKE, -1, 0, &stronger)->finished);
    EXPECT_FLOAT_EQ(gShakeTarget, 7);
    EXPECT_TRUE(gShakeGrowing);

    startActivity(ACT_REINFORCE, -1, 0);
    EXPECT_TRUE(startActivity(ACT_REINFORCE, -1, 0)->finished);

    // Refused activities never step and go home with the next walk.
    int before = activeCount();
    walkNonCollideables();
    // One refused start each of rapid fire, shield, shake and reinforcement makes the 4; the first
    // starts are still running and stay counted.
    EXPECT_EQ(activeCount(), before - 4);
}

TEST_F(Activities, ResetDrawsOneOfTwoRandomFactors)
{
    CActivity activity;
    std::set<float> drawn;
    // The set keeps distinct values only, and a short run of draws could miss one of the two.
    for (int i = 0; i < 200; ++i) {
        activity.reset();
        drawn.insert(activity.randomFactor);
    }
    EXPECT_EQ(drawn, (std::set<float>{0.5f, 1.5f}));
}

// A flag left set would refuse its activity for the whole next game.
TEST_F(Activities, ClearingTheFlagsReadiesANewGame)
{
    struct Flag {
        const char* name;
        bool* flag;
    } flags[] = {{"page swap", &gPageSwapRunning},     {"shake", &gShakeRunning},
                 {"shield", &gShieldActive},           {"rapid-fire cancel", &gRapidFireCancel},
                 {"rapid fire", &gRapidFireActive},    {"blink", &gHeroBlinking},
                 {"level timer", &gLevelTimerRunning}, {"saving indicator", &gSavingIndicatorRunning},
                 {"reinforcement", &gReinforceRunning}, {"near dive", &gDiveNearMode},
                 {"advance", &gLevelAdvancing},        {"dive scan", &gDiveScheduled}};
    // Raised first, so that a flag which was already clear cannot pass the check by luck.
    for (const Flag& f : flags)
        *f.flag = true;
    gNextLevel = 12;
    clearActivityFlags();
    for (const Flag& f : flags)
        EXPECT_FALSE(*f.flag) << f.name;
    EXPECT_EQ(gNextLevel, -1);
}
