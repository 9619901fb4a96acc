/*
 * Runs award events a frame at a time, each step setting finished when its event is over; the
 * sweep starts the display.
 */
#include "app/AwardSteps.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/GameTime.h"

namespace {

constexpr int SWEEP_END = 10;
// The in-place advance checks the harvest award itself, at its arrival.
constexpr int SWEEP_SKIPPED_INDEX = AWARD_POINTS_HARVEST - 1;
constexpr float DISPLAY_DELAY = 60;

} // namespace

void stepLevelTimer(CActivity& activity)
{
    // Checking a time award sets this; the ticks stay for a later check.
    if (gLevelTimerStopped) {
        gLevelTimerRunning = false;
        activity.finished = true;
        return;
    }
    gLevelTimerTicks += gSpeedFactor;
}

void stepAwardSweep(CActivity& activity)
{
    if (activity.awardIndex == SWEEP_END) {
        startActivity(ACT_AWARD_DISPLAY, -1, DISPLAY_DELAY);
        activity.finished = true;
        return;
    }
    // Index 4, award 5, is passed over.
    if (activity.awardIndex != SWEEP_SKIPPED_INDEX)
        awardAchievement(activity.awardIndex + 1);
    activity.awardIndex += 1;
}

void stepAwardDisplay(CActivity& activity)
{
    // One call suffices: with an award queued and the display ready, it starts the listener that
    // makes the further calls.
    stepAchievementDisplay();
    activity.finished = true;
}
