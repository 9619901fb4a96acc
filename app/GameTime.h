#pragma once
// Game time is counted in ticks of 1/60 second.

constexpr float gTicksPerSecond = 60.0f;

// Ticks elapsed in this frame; written first by the running game state.
extern float gSpeedFactor;
