#pragma once
// Speed steps of the enemies' dives and the bosses' modes.

// A speed that grows (or falls) toward its limit is set to the limit once it
// has reached it and otherwise takes its whole step, so that a step may
// pass the limit for one tick.
inline void growCappedBefore(float& speed, float step, float limit)
{
    if (speed >= limit)
        speed = limit;
    else
        speed += step;
}

inline void lowerCappedBefore(float& speed, float step, float limit)
{
    if (speed <= limit)
        speed = limit;
    else
        speed -= step;
}
