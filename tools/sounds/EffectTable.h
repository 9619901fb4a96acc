#pragma once
// Every sound file the game loads and how each one is made.

#include "tools/sounds/Dsp.h"

#include <vector>

struct CEffectRecipe {
    const char* file;
    CSamples (*make)();
    float peak;   // loudness against the other effects; frequent ones are softer
};

struct CMusicTrack {
    const char* file;
    const char* song;   // the song text in the data folder
};

const std::vector<CEffectRecipe>& effectRecipes();
const std::vector<CMusicTrack>& musicTracks();
