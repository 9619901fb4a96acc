#pragma once
// Things that move: whooshes, engines, falling wrecks, rockets, servos.

#include "tools/sounds/Dsp.h"

#include <cstdint>

CSamples shortWhoosh(uint32_t seed);
CSamples engineBurst(uint32_t seed);
CSamples fallingWhine(uint32_t seed, float startHz, float endHz, float vibratoHz);
CSamples missileLaunch(uint32_t seed);
CSamples hugeFlyby(uint32_t seed);
CSamples jetPass(uint32_t seed);
CSamples cameraLift(uint32_t seed);
CSamples dyingEngine(uint32_t seed);
