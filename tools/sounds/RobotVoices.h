#pragma once
// Robot voices: a buzzing source through vowel formants, made mechanical by
// ring modulation, bit crushing and short metallic combs.

#include "tools/sounds/Dsp.h"

#include <cstdint>

// Garbled chatter in one of the seven enemy voices (1 to 7).
CSamples robotChatter(int voice);

// A distorted yelp of a robot being destroyed (variant 1 or 2).
CSamples robotYelp(int variant);

// The long metallic death groan of a boss (variant 1 or 2).
CSamples metalGroan(int variant);
