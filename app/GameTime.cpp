/*
 * Turns frame lengths into whole steps, carries each clock's remainder over, and lists the live
 * clocks for restartAll.
 */
#include "app/GameTime.h"

#include <algorithm>
#include <vector>

float gSpeedFactor = 0.0f;
float gFrameTicks = 0.0f;
bool gFirstStepOfFrame = true;

namespace {

std::vector<CTickClock*>& allClocks()
{
    // Built on first use, so a clock constructed during static initialisation finds the list
    // ready.
    static std::vector<CTickClock*> clocks;
    return clocks;
}

} // namespace

void resetSpeedFactors()
{
    gSpeedFactor = 0.0f;
    gFrameTicks = 0.0f;
    gFirstStepOfFrame = true;
}

CTickClock::CTickClock() { allClocks().push_back(this); }

CTickClock::~CTickClock()
{
    std::vector<CTickClock*>& clocks = allClocks();
    clocks.erase(std::remove(clocks.begin(), clocks.end(), this), clocks.end());
}

void CTickClock::restart()
{
    owed = FRESH;
}

void CTickClock::restartAll()
{
    for (CTickClock* clock : allClocks())
        clock->restart();
}

int CTickClock::stepsFor(float ticks)
{
    owed += ticks;
    int steps = int(owed);
    // Whole ticks leave before the cap: 40 ticks on a fresh clock make 40.5, keep 0.5, run 15
    // steps and drop 25.
    owed -= float(steps);
    return steps < MAX_STEPS_PER_FRAME ? steps : MAX_STEPS_PER_FRAME;
}
