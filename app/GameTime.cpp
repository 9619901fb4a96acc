#include "app/GameTime.h"

float gSpeedFactor = 0.0f;
float gFrameTicks = 0.0f;
bool gFirstStepOfFrame = true;

void CTickClock::restart()
{
    owed = FRESH;
}

int CTickClock::stepsFor(float ticks)
{
    owed += ticks;
    int steps = int(owed);
    owed -= float(steps);
    return steps < MAX_STEPS_PER_FRAME ? steps : MAX_STEPS_PER_FRAME;
}
