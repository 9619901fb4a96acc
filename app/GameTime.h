#pragma once
// Game time is counted in ticks of 1/60 second.

constexpr float gTicksPerSecond = 60.0f;

// Ticks elapsed in this frame; written first by the running game state.
extern float gSpeedFactor;

// The ticks of a frame that took `seconds`.
inline float ticksFor(float seconds) { return gTicksPerSecond * seconds; }

// The menu and the award display smooth out a sudden long frame (a level or
// menu build): a value above `limit` times the previous non-zero one becomes
// twice the previous one.
inline float spikeLimited(float ticks, float previous, float limit)
{
    if (previous != 0 && ticks > limit * previous)
        return 2 * previous;
    return ticks;
}
