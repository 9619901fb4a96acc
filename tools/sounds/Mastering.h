#pragma once
// Final touches before a sound is written: level, clean start and end, and
// the seamless seam of a music loop.

#include "tools/sounds/Dsp.h"

// An effect: no DC, no silence before it starts, a click-free start and a
// faded end, its loudest sample at `peak` (below full scale).
CSamples finishEffect(CSamples sound, float peak);

// A music loop: `rendered` holds the loop of `loopLength` samples followed by
// the tails that ring on past its end (releases, delay, reverb). The tails
// are folded back onto the start, so that playing the loop again and again
// gives exactly the continuous signal; then the level is set with a gentle
// limiter and the peak brought to `peak`.
CSamples finishLoop(CSamples rendered, size_t loopLength, float peak);

// The largest absolute sample value.
float peakOf(const CSamples& sound);
