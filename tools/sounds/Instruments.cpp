/*
 * Turns note and drum requests into mono sample buffers. A text name is first looked up to get a
 * preset or piece; renderVoice and renderDrum then switch on that value and hand over to one synth
 * function per sound. Each function sets up its oscillators and filters as locals, and the lambda
 * given to render computes one sample at time t while those locals carry phase and filter state
 * forward. The caller's rng supplies the voices' start phases and the drums' noise, so the order
 * of calls decides the exact result: an extra note or hit changes those rendered after it.
 */
#include "tools/sounds/Instruments.h"

#include <algorithm>
#include <cmath>
#include <map>

// The match is exact and in lower case. An unknown name returns false and leaves *preset as it
// was, so callers must test the result before using it. A new preset needs an entry here and a
// case in renderVoice.
bool voicePresetByName(const std::string& name, VoicePreset* preset)
{
    static const std::map<std::string, VoicePreset> NAMES = {
        {"bass", VOICE_BASS},   {"heavybass", VOICE_HEAVY_BASS}, {"lead", VOICE_LEAD},
        {"softlead", VOICE_SOFT_LEAD}, {"pluck", VOICE_PLUCK},   {"pad", VOICE_PAD},
        {"stab", VOICE_STAB},   {"brass", VOICE_BRASS},          {"bell", VOICE_BELL},
        {"chip", VOICE_CHIP}};
    auto found = NAMES.find(name);
    if (found == NAMES.end())
        return false;
    *preset = found->second;
    return true;
}

// Follows the same contract as voicePresetByName: *piece is written only when the name is found.
bool drumPieceByName(const std::string& name, DrumPiece* piece)
{
    static const std::map<std::string, DrumPiece> NAMES = {
        {"kick", DRUM_KICK},       {"snare", DRUM_SNARE},     {"clap", DRUM_CLAP},
        {"hat", DRUM_HAT},         {"ohat", DRUM_OPEN_HAT},   {"crash", DRUM_CRASH},
        {"tomhi", DRUM_TOM_HIGH},  {"tommid", DRUM_TOM_MID},  {"tomlo", DRUM_TOM_LOW}};
    auto found = NAMES.find(name);
    if (found == NAMES.end())
        return false;
    *piece = found->second;
    return true;
}

namespace {

// Vibrato that sets in after the attack, as a player would add it.
float delayedVibrato(float t, float depth, float rate)
{
    // The clamp is 0 up to 0.15 s and reaches 1 at 0.4 s, so short notes stay straight. The result
    // is a ratio around 1: a depth of 0.006 moves the pitch by at most 0.6 percent, about a tenth
    // of a semitone.
    return 1.0f + depth * clamp01((t - 0.15f) / 0.25f) * float(std::sin(TWO_PI * rate * t));
}

CSamples bass(float hz, float held, float velocity, CRandom& rng, bool heavy)
{
    COscillator saw(rng.unit()), pulse(rng.unit()), sub;
    CStateFilter filter;
    float release = 0.06f;
    return render(held + release, [&](float t) {
        float x = saw.saw(hz) * 0.7f + pulse.pulse(hz * 1.004, 0.5) * 0.3f + sub.sine(hz * 0.5) * 0.45f;
        // Velocity scales the filter sweep as well as the level below, so a soft note is duller
        // and not just quieter. At 55 Hz and full velocity the normal bass cutoff falls from 2250
        // Hz towards 250 Hz; the heavy one starts at 3450 Hz and falls more slowly.
        float sweep = (heavy ? 3200.0f : 2000.0f) * velocity * std::exp(-t / (heavy ? 0.12f : 0.08f));
        float y = filter.filter(x, 140.0 + hz * 2.0 + sweep, heavy ? 2.6 : 1.1);
        // The overdrive comes before the envelope. Applied after it, the distortion would fade out
        // with the note instead of keeping its character to the end.
        if (heavy)
            y = softClip(y * 2.6f) * 0.6f;
        return y * adsr(t, held, 0.004f, 0.15f, 0.75f, release) * velocity;
    });
}

CSamples lead(float hz, float held, float velocity, CRandom& rng)
{
    COscillator a(rng.unit()), b(rng.unit()), sub(rng.unit());
    CStateFilter filter;
    float release = 0.14f;
    return render(held + release, [&](float t) {
        double f = hz * delayedVibrato(t, 0.006f, 5.5f);
        // The second saw is 0.65 percent sharp, which beats slowly against the first: just under 3
        // Hz for a 440 Hz note.
        float x = a.saw(f) + b.saw(f * 1.0065) * 0.8f + sub.pulse(f * 0.5, 0.5) * 0.25f;
        float y = filter.filter(x, 1200.0 + hz * 2.5 + 2600.0 * std::exp(-t / 0.25f), 0.9);
        return y * 0.5f * adsr(t, held, 0.008f, 0.3f, 0.75f, release) * velocity;
    });
}

CSamples softLead(float hz, float held, float velocity, CRandom& rng)
{
    COscillator a(rng.unit()), b(rng.unit());
    CStateFilter filter;
    float release = 0.18f;
    return render(held + release, [&](float t) {
        double f = hz * delayedVibrato(t, 0.007f, 5.0f);
        float x = a.pulse(f, 0.3) * 0.8f + b.triangle(f * 2.0) * 0.3f;
        float y = filter.filter(x, 2400.0 + hz, 0.8);
        return y * 0.6f * adsr(t, held, 0.02f, 0.4f, 0.7f, release) * velocity;
    });
}

CSamples pluck(float hz, float held, float velocity, CRandom& rng)
{
    COscillator a(rng.unit()), b(rng.unit());
    CStateFilter filter;
    float release = 0.05f;
    return render(held + release, [&](float t) {
        float x = a.pulse(hz, 0.35) * 0.6f + b.saw(hz * 1.004) * 0.4f;
        float y = filter.filter(x, hz + 4200.0 * std::exp(-t / 0.07f), 1.2);
        // The pluck decays on its own from the start, so there is no sustain to release. This gate
        // only cuts short what still rings after `held`, in a straight line that reaches 0 exactly
        // where the rendering ends.
        float gate = t < held ? 1.0f : clamp01(1.0f - (t - held) / release);
        return y * attackDecay(t, 0.002f, 0.17f) * gate * velocity;
    });
}

CSamples pad(float hz, float held, float velocity, CRandom& rng)
{
    static const double DETUNE[] = {0.992, 0.9975, 1.003, 1.0085};
    COscillator voices[4] = {COscillator(rng.unit()), COscillator(rng.unit()),
                             COscillator(rng.unit()), COscillator(rng.unit())};
    COscillator sweep(rng.unit());
    CStateFilter filter;
    float release = 0.6f;
    return render(held + release, [&](float t) {
        float x = 0;
        for (int i = 0; i < 4; ++i)
            x += voices[i].saw(hz * DETUNE[i]);
        // The sweep takes 4 s per cycle and moves the cutoff 450 Hz either way, so a 220 Hz note
        // wanders between 470 and 1370 Hz. Its random start phase keeps the notes of a chord from
        // opening together.
        float y = filter.filter(x * 0.25f, 700.0 + hz + 450.0 * sweep.sine(0.25), 0.8);
        return y * adsr(t, held, 0.3f, 0.8f, 0.8f, release) * velocity;
    });
}

CSamples stab(float hz, float held, float velocity, CRandom& rng)
{
    COscillator a(rng.unit()), b(rng.unit()), c(rng.unit());
    CStateFilter filter;
    float release = 0.09f;
    return render(held + release, [&](float t) {
        float x = a.saw(hz) + b.saw(hz * 1.005) + c.saw(hz * 0.995);
        float y = filter.filter(x * 0.33f, 300.0 + hz + 5200.0 * velocity * std::exp(-t / 0.07f), 1.3);
        return y * adsr(t, held, 0.003f, 0.12f, 0.4f, release) * velocity;
    });
}

CSamples brass(float hz, float held, float velocity, CRandom& rng)
{
    COscillator a(rng.unit()), b(rng.unit()), c(rng.unit());
    CStateFilter filter;
    float release = 0.16f;
    return render(held + release, [&](float t) {
        double f = hz * delayedVibrato(t, 0.004f, 5.0f);
        float x = a.saw(f) + b.saw(f * 1.003) + c.saw(f * 0.997);
        // Brightness lags behind the start, as in a blown note. The cutoff begins at 1.2 times the
        // pitch, climbs to about 6.8 times at 60 ms, then settles towards 4.8 times as the
        // exponential dies away.
        float bloom = clamp01(t / 0.06f) * (0.6f + 0.4f * std::exp(-t / 0.3f));
        float y = filter.filter(x * 0.33f, hz * (1.2 + 6.0 * bloom), 0.9);
        return y * adsr(t, held, 0.025f, 0.25f, 0.75f, release) * velocity;
    });
}

CSamples bell(float hz, float held, float velocity, CRandom& rng)
{
    COscillator modulator(rng.unit());
    double carrier = 0;
    float release = 0.9f;
    return render(held + release, [&](float t) {
        // High notes get a gentler index, so the sidebands stay below the
        // Nyquist limit instead of folding back as noise.
        float index = (0.6f + 3.0f * std::exp(-t / 0.25f)) * std::clamp(1200.0f / hz, 0.2f, 1.0f);
        // The 3.5 ratio is not a whole number, so the sidebands fall between the carrier's
        // harmonics and sound like struck metal. With the index limit above, a 2400 Hz note gets
        // half the modulation of a 1200 Hz one.
        double phase = TWO_PI * carrier + index * modulator.sine(hz * 3.5);
        carrier += hz / SAMPLE_RATE;
        // Phase is counted in cycles and wrapped to 0..1, so it loses no precision over a long
        // note.
        carrier -= std::floor(carrier);
        float gate = t < held ? 1.0f : clamp01(1.0f - (t - held) / release);
        // The modulator starts at a random phase, so the first sine value is seldom 0; the 2 ms
        // rise hides that jump.
        return float(std::sin(phase)) * std::exp(-t / 0.8f) * gate * velocity * clamp01(t / 0.002f);
    });
}

CSamples chip(float hz, float held, float velocity, CRandom& rng)
{
    COscillator square(rng.unit());
    float release = 0.04f;
    return render(held + release, [&](float t) {
        double f = hz * delayedVibrato(t, 0.01f, 7.0f);
        return square.pulse(f, 0.25) * 0.5f * adsr(t, held, 0.002f, 0.1f, 0.6f, release) * velocity;
    });
}

// Six detuned square partials: the classic analogue metal for hats and
// cymbals.
float metal(COscillator* partials, float scale)
{
    static const double RATIOS[] = {1.0, 1.483, 1.932, 2.546, 2.630, 3.897};
    float x = 0;
    // Each call advances all six oscillators, so it must run once per sample and `partials` must
    // hold six.
    for (int i = 0; i < 6; ++i)
        x += partials[i].pulse(410.0 * scale * RATIOS[i], 0.5);
    return x / 6.0f;
}

// The partials' fundamentals lie between 410 and about 1600 Hz, below the high-pass of every
// cymbal in drumHit, so mainly their upper harmonics and the noise are heard. `seconds` is the
// buffer length and `decay` the time constant: the closed hat, 0.12 s with 0.03 s, has dropped to
// 2 percent at its end.
CSamples cymbal(float seconds, float decay, double highpassHz, float velocity, CRandom& rng)
{
    COscillator partials[6] = {COscillator(rng.unit()), COscillator(rng.unit()), COscillator(rng.unit()),
                               COscillator(rng.unit()), COscillator(rng.unit()), COscillator(rng.unit())};
    CStateFilter filter;
    return render(seconds, [&](float t) {
        float x = metal(partials, 1.0f) * 0.6f + rng.bipolar() * 0.5f;
        filter.tune(highpassHz, 0.7);
        filter.process(x);
        return filter.high * std::exp(-t / decay) * velocity;
    });
}

CSamples kick(float velocity, CRandom& rng)
{
    COscillator body;
    return render(0.45f, [&](float t) {
        // The pitch drops from 161 Hz to about 88 Hz within 32 ms and settles at 46 Hz. That fast
        // fall is the punch, and the 3 ms noise below is the beater's click.
        double f = 46.0 + 115.0 * std::exp(-t / 0.032f);
        float x = body.sine(f) * std::exp(-t / 0.26f) + rng.bipolar() * 0.3f * std::exp(-t / 0.003f);
        return softClip(x * 1.4f) * velocity;
    });
}

CSamples snare(float velocity, CRandom& rng)
{
    COscillator low, high;
    CStateFilter filter;
    return render(0.3f, [&](float t) {
        float tone = (low.sine(185.0) * 0.6f + high.sine(330.0) * 0.3f) * std::exp(-t / 0.05f);
        filter.tune(1300.0, 0.7);
        filter.process(rng.bipolar());
        // The noise decays more than twice as slowly as the tone, so the drum body is heard first
        // and the wires ring on after it.
        float rattle = (filter.high + filter.band * 0.5f) * std::exp(-t / 0.12f);
        return (tone * 0.7f + rattle * 0.8f) * velocity;
    });
}

CSamples clap(float velocity, CRandom& rng)
{
    CStateFilter filter;
    return render(0.3f, [&](float t) {
        float bursts = 0;
        // Three bursts 11 and 12 ms apart imitate several hands. The tail starts with the last
        // one, where the sum is about 1.8 against 1.0 at the first, so the final burst dominates.
        for (float start : {0.0f, 0.011f, 0.023f})
            if (t >= start)
                bursts += std::exp(-(t - start) / 0.005f);
        float tail = t >= 0.023f ? 0.7f * std::exp(-(t - 0.023f) / 0.11f) : 0.0f;
        filter.tune(1250.0, 1.4);
        filter.process(rng.bipolar());
        return filter.band * 1.6f * (bursts + tail) * velocity;
    });
}

CSamples tom(float hz, float velocity, CRandom& rng)
{
    COscillator body;
    return render(0.5f, [&](float t) {
        // Starts 55 percent sharp and falls to `hz`: the low tom goes from about 167 to 108 Hz.
        double f = hz * (1.0 + 0.55 * std::exp(-t / 0.05f));
        float x = body.sine(f) * std::exp(-t / 0.24f) + rng.bipolar() * 0.2f * std::exp(-t / 0.01f);
        return softClip(x * 1.2f) * velocity;
    });
}

// Hats and crash share one cymbal and differ in length, decay, high-pass and level. A value
// outside the enum gives an empty buffer.
CSamples drumHit(DrumPiece piece, float velocity, CRandom& rng)
{
    switch (piece) {
    case DRUM_KICK: return kick(velocity, rng);
    case DRUM_SNARE: return snare(velocity, rng);
    case DRUM_CLAP: return clap(velocity, rng);
    case DRUM_HAT: return cymbal(0.12f, 0.03f, 6500.0, velocity * 0.55f, rng);
    case DRUM_OPEN_HAT: return cymbal(0.5f, 0.18f, 6000.0, velocity * 0.4f, rng);
    case DRUM_CRASH: return cymbal(2.2f, 0.8f, 3500.0, velocity * 0.5f, rng);
    case DRUM_TOM_HIGH: return tom(210.0f, velocity, rng);
    case DRUM_TOM_MID: return tom(155.0f, velocity, rng);
    case DRUM_TOM_LOW: return tom(108.0f, velocity, rng);
    }
    return {};
}

} // namespace

// The voices take different numbers of phases from rng, one for a chip and five for a pad, so
// changing a preset also alters later notes. The buffer is longer than heldSeconds by the voice's
// own release, from 0.04 s for the chip to 0.9 s for the bell.
CSamples renderVoice(VoicePreset preset, float hz, float heldSeconds, float velocity, CRandom& rng)
{
    switch (preset) {
    case VOICE_BASS: return bass(hz, heldSeconds, velocity, rng, false);
    case VOICE_HEAVY_BASS: return bass(hz, heldSeconds, velocity, rng, true);
    case VOICE_LEAD: return lead(hz, heldSeconds, velocity, rng);
    case VOICE_SOFT_LEAD: return softLead(hz, heldSeconds, velocity, rng);
    case VOICE_PLUCK: return pluck(hz, heldSeconds, velocity, rng);
    case VOICE_PAD: return pad(hz, heldSeconds, velocity, rng);
    case VOICE_STAB: return stab(hz, heldSeconds, velocity, rng);
    case VOICE_BRASS: return brass(hz, heldSeconds, velocity, rng);
    case VOICE_BELL: return bell(hz, heldSeconds, velocity, rng);
    case VOICE_CHIP: return chip(hz, heldSeconds, velocity, rng);
    }
    return {};
}

CSamples renderDrum(DrumPiece piece, float velocity, CRandom& rng)
{
    // A millisecond's rise: even the sharpest hit starts without a jump.
    CSamples hit = drumHit(piece, velocity, rng);
    // The minimum covers hits shorter than a millisecond. An empty hit gives a rise of 0, and the
    // loop with its division is skipped.
    size_t rise = std::min(hit.size(), size_t(SAMPLE_RATE / 1000));
    for (size_t i = 0; i < rise; ++i)
        hit[i] *= float(i) / float(rise);
    return hit;
}
