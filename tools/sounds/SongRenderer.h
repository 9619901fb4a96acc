#pragma once
// Plays a parsed song through the instruments into one seamless loop.

#include "tools/sounds/SongFile.h"

#include <cstdint>

// The finished loop: its length is exactly the song's steps; the tails that
// ring past the end are folded onto the start.
CSamples renderSong(const CSong& song, uint32_t seed);

// The loop's length in samples.
size_t songLengthSamples(const CSong& song);
