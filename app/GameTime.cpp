#include "app/GameTime.h"

#include <OgreRoot.h>

float gSpeedFactor = 0.0f;
float gFrameTicks = 0.0f;
bool gFirstStepOfFrame = true;

namespace {
// A fresh clock holds half a tick, so that frames of about one tick each,
// a little early or late, still run one step each instead of none and two.
constexpr float FRESH_CLOCK = 0.5f;
} // namespace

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
