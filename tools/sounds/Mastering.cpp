#include "tools/sounds/Mastering.h"

#include <algorithm>
#include <cmath>

float peakOf(const CSamples& sound)
{
    float peak = 0;
    for (float s : sound)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

namespace {

void scaleToPeak(CSamples& sound, float peak)
{
    float current = peakOf(sound);
    if (current <= 0)
        return;
    float gain = peak / current;
    for (float& s : sound)
        s *= gain;
}

} // namespace

CSamples finishEffect(CSamples sound, float peak)
{
    CDcBlocker blocker;
    for (float& s : sound)
        s = blocker.process(s);

    // The sound starts with its first audible sample, so the game hears it
    // in the frame that plays it.
    float threshold = peakOf(sound) * 0.01f;
    auto first = std::find_if(sound.begin(), sound.end(),
                              [&](float s) { return std::fabs(s) >= threshold; });
    sound.erase(sound.begin(), first);

    // One millisecond in, a raised-cosine fade out at the end: no clicks.
    size_t fadeIn = std::min(sound.size(), size_t(SAMPLE_RATE / 1000));
    for (size_t i = 0; i < fadeIn; ++i)
        sound[i] *= float(i + 1) / float(fadeIn + 1);
    double seconds = double(sound.size()) / SAMPLE_RATE;
    size_t fadeOut = std::min(sound.size(), size_t(std::clamp(seconds * 0.12, 0.012, 0.3) * SAMPLE_RATE));
    for (size_t i = 0; i < fadeOut; ++i) {
        double x = double(i + 1) / double(fadeOut);
        sound[sound.size() - fadeOut + i] *= float(0.5 + 0.5 * std::cos(3.141592653589793 * x));
    }
    scaleToPeak(sound, peak);
    return sound;
}

CSamples finishLoop(CSamples rendered, size_t loopLength, float peak)
{
    CSamples loop(rendered.begin(), rendered.begin() + std::min(loopLength, rendered.size()));
    loop.resize(loopLength, 0.0f);
    for (size_t i = loopLength; i < rendered.size(); ++i)
        loop[(i - loopLength) % loopLength] += rendered[i];

    // The limiter is memoryless, so the folded loop stays seamless.
    scaleToPeak(loop, 1.0f);
    for (float& s : loop)
        s = softClip(s * 1.6f);
    scaleToPeak(loop, peak);
    return loop;
}
