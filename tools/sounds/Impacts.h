#pragma once
// Explosions, thuds, clangs, sparks and blades.

#include "tools/sounds/Dsp.h"

#include <cstdint>

CSamples explosion(uint32_t seed, float seconds, float brightnessHz, float thumpHz);
CSamples bossExplosion(uint32_t seed);        // huge, with a long rumble
CSamples heavyExplosion(uint32_t seed);       // one heavy blast
CSamples concreteThud(uint32_t seed, float pitchHz);
CSamples sparkHit(uint32_t seed, float pingHz);
CSamples mechanicalClunk(uint32_t seed);
CSamples metalClang(uint32_t seed);
CSamples bladeSlash(uint32_t seed);
