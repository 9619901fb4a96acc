#include "app/GameTime.h"

#include <OgreRoot.h>

#include <algorithm>
#include <vector>

float gSpeedFactor = 0.0f;
float gFrameTicks = 0.0f;
bool gFirstStepOfFrame = true;

namespace {
// A fresh clock holds half a tick, so that frames of about one tick each,
// a little early or late, still run one step each instead of none and two.
constexpr float FRESH_CLOCK = 0.5f;

std::vector<CTickClock*>& allClocks()
{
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

void CTickClock::restart() { started = false; }

void CTickClock::restartAll()
{
    for (CTickClock* clock : allClocks())
        clock->restart();
}

int CTickClock::stepsFor(float ticks)
{
    unsigned long frame = Ogre::Root::getSingleton().getNextFrameNumber();
    if (!started || frame != lastFrame + 1)
        owed = FRESH_CLOCK;
    started = true;
    lastFrame = frame;
    owed += ticks;
    int steps = int(owed);
    owed -= float(steps);
    return steps < MAX_STEPS_PER_FRAME ? steps : MAX_STEPS_PER_FRAME;
}
