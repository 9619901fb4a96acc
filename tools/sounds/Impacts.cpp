/*
 * Makes the percussive effects from short layers that start together and die at different speeds:
 * noise through filters, a sine that drops in pitch, and banks of ringing partials. CCrackle and
 * CWobble draw from the caller's CRandom, so they share one random sequence with the noise around
 * them and the order of calls in a lambda shapes the result. The larger blasts are built by mixing
 * whole explosion buffers at offsets and adding a rumble. Objects captured by the lambdas keep
 * their state from sample to sample.
 */
#include "tools/sounds/Impacts.h"

#include <cmath>

namespace {

// Random grains that flare up and die within a few milliseconds: the
// crackle of debris and sparks. `rate` is grains per second.
class CCrackle {
public:
    float process(CRandom& rng, float rate, double centreHz)
    {
        // The rate becomes a chance per sample: 260 grains a second is about 1.2%. A new grain
        // replaces the level instead of adding to it, so overlapping grains cannot build up.
        if (rng.unit() < rate / SAMPLE_RATE)
            level = rng.range(0.4f, 1.0f);
        // Halves the level in about 46 samples, or 2 ms, whatever the grain rate.
        level *= 0.985f;
        filter.tune(centreHz, 1.5);
        filter.process(rng.bipolar());
        return filter.band * level;
    }

private:
    float level = 0;
    CStateFilter filter;
};

// Noise that wanders slowly: the roughness of a blast's roar.
class CWobble {
public:
    // Such a low cutoff removes nearly all of the noise's strength, and the factor of 3 wins a
    // part of it back.
    float process(CRandom& rng, double hz) { return smooth.lowpass(rng.bipolar(), hz) * 3.0f; }

private:
    COnePole smooth;
};

// A rumble of low noise that dies slowly.
CSamples rumble(uint32_t seed, float seconds, float decay, double cutoffHz)
{
    CRandom rng(seed);
    CStateFilter filter;
    CWobble wobble;
    COscillator sub;
    return render(seconds, [&](float t) {
        float roar = filter.filter(rng.bipolar(), cutoffHz, 0.8) * 2.5f;
        float sway = 0.7f + 0.5f * wobble.process(rng, 6.0);
        // The pitch sways between 32 and 44 Hz. The oscillator adds up phase, so the changing
        // frequency causes no jumps.
        float low = sub.sine(38.0 + 6.0 * std::sin(TWO_PI * 0.7 * t)) * 0.5f;
        return (roar * sway + low) * attackDecay(t, 0.05f, decay);
    });
}

} // namespace

CSamples explosion(uint32_t seed, float seconds, float brightnessHz, float thumpHz)
{
    CRandom rng(seed);
    CStateFilter body;
    CCrackle debris;
    CWobble wobble;
    COscillator thump;
    return render(seconds, [&](float t) {
        // The blast darkens quickly as the fireball expands; debris rattles
        // on a little longer.
        float roar = body.filter(rng.bipolar(), expGlide(t, seconds * 0.5f, brightnessHz, 90.0f), 0.9);
        // The second term is a weaker swell that peaks at 0.08 s and is gone by 0.3 s, giving the
        // blast a push just after its first hit.
        float burst = attackDecay(t, 0.002f, seconds * 0.22f) + 0.6f * smoothBump(t, 0.05f, 0.08f, 0.3f);
        float grit = 0.75f + 0.4f * wobble.process(rng, 35.0);
        float boom = thump.sine(expGlide(t, 0.3f, thumpHz, 30.0f)) * std::exp(-t / 0.16f);
        // Grains grow rarer as the blast fades, while each one still starts at its full random
        // strength.
        float crackle = debris.process(rng, 260.0f * std::exp(-t / (seconds * 0.3f)), 1900.0);
        float x = roar * burst * grit * 1.5f + boom * 0.9f + crackle * 0.5f;
        return softClip(x * 1.1f);
    });
}

CSamples bossExplosion(uint32_t seed)
{
    // Each layer takes its own seed, since a shared one would repeat the same noise. Seed 21 uses
    // 21 to 24, so effects meant to differ need seeds further apart than that.
    CSamples out = explosion(seed, 2.5f, 4200.0f, 75.0f);
    mixInto(out, explosion(seed + 1, 1.8f, 3000.0f, 60.0f), 0.8f, secondsToSamples(0.17f));
    mixInto(out, explosion(seed + 2, 1.2f, 2500.0f, 90.0f), 0.6f, secondsToSamples(0.48f));
    mixInto(out, rumble(seed + 3, 2.5f, 0.9f, 140.0), 0.9f);
    // The latest layer from the offsets ends at 1.97 s, inside the 2.5 s, so nothing is cut now;
    // the resize fixes the length if a layer is moved or made longer.
    out.resize(size_t(secondsToSamples(2.5f)));
    return out;
}

CSamples heavyExplosion(uint32_t seed)
{
    CSamples out = explosion(seed, 1.5f, 3600.0f, 85.0f);
    mixInto(out, explosion(seed + 1, 1.0f, 2400.0f, 65.0f), 0.55f, secondsToSamples(0.09f));
    mixInto(out, rumble(seed + 2, 1.5f, 0.45f, 160.0), 0.7f);
    out.resize(size_t(secondsToSamples(1.5f)));
    return out;
}

CSamples concreteThud(uint32_t seed, float pitchHz)
{
    CRandom rng(seed);
    COscillator body;
    CStateFilter dull, grit;
    return render(0.3f, [&](float t) {
        // The pitch drops to 55% in 0.12 s, from 95 to about 52 Hz, and this tone outlasts both
        // noise layers, which fade in 35 and 18 ms.
        float tone = body.sine(expGlide(t, 0.12f, pitchHz, pitchHz * 0.55f)) * std::exp(-t / 0.07f);
        float thud = dull.filter(rng.bipolar(), 900.0, 0.7) * std::exp(-t / 0.035f) * 1.8f;
        grit.tune(2300.0, 1.0);
        grit.process(rng.bipolar());
        float crumble = grit.band * std::exp(-t / 0.018f) * 0.5f;
        return softClip((tone + thud + crumble) * 1.5f);
    });
}

CSamples sparkHit(uint32_t seed, float pingHz)
{
    CRandom rng(seed);
    CCrackle sparks;
    COscillator ping;
    CStateFilter hiss;
    return render(0.15f, [&](float t) {
        // Starts at 2500 grains a second, about one sample in nine, so the first moments merge
        // into a dense fizz before single sparks stand out.
        float crackle = sparks.process(rng, 2500.0f * std::exp(-t / 0.05f), 4200.0) * 1.4f;
        hiss.tune(3000.0, 0.7);
        hiss.process(rng.bipolar());
        float burst = hiss.high * std::exp(-t / 0.012f);
        float tone = ping.sine(expGlide(t, 0.08f, pingHz, pingHz * 0.75f)) * std::exp(-t / 0.03f) * 0.35f;
        return crackle + burst + tone;
    });
}

CSamples mechanicalClunk(uint32_t seed)
{
    CRandom rng(seed);
    CModalBank clank, chunk;
    // Columns go to addMode in order: frequency in Hz, amplitude and decay time in seconds. Higher
    // partials are weaker and die sooner.
    static const float CLANK[][3] = {{182, 1.0f, 0.22f}, {397, 0.6f, 0.16f}, {613, 0.45f, 0.1f},
                                     {948, 0.3f, 0.07f}, {1322, 0.2f, 0.05f}};
    static const float CHUNK[][3] = {{118, 1.0f, 0.2f}, {263, 0.55f, 0.14f}, {419, 0.35f, 0.09f}};
    for (const auto& mode : CLANK)
        clank.addMode(mode[0], mode[1], mode[2]);
    for (const auto& mode : CHUNK)
        chunk.addMode(mode[0], mode[1], mode[2]);
    COscillator thud;
    CStateFilter knock;
    const float second = 0.09f;
    return render(0.5f, [&](float t) {
        float x = clank.process() * 0.5f;
        x += thud.sine(expGlide(t, 0.1f, 90.0f, 50.0f)) * std::exp(-t / 0.09f);
        // Runs on every sample, outside the branch below, because both hits shape the same noise
        // with their own decay.
        float knockNoise = knock.filter(rng.bipolar(), 1500.0, 0.8);
        x += knockNoise * std::exp(-t / 0.01f) * 1.5f;
        // The second bank is first stepped here, so it begins at full level and phase 0 at 0.09 s.
        // Stepping it from the start would let it fade before it is heard.
        if (t >= second) {
            float u = t - second;
            x += chunk.process() * 0.8f + knockNoise * std::exp(-u / 0.015f) * 2.0f;
        }
        return softClip(x * 1.2f);
    });
}

CSamples metalClang(uint32_t seed)
{
    CRandom rng(seed);
    CModalBank bar;
    // Partials of a free metal bar, plus a few plate modes in between.
    static const float MODES[][3] = {{205, 1.0f, 0.55f},  {566, 0.7f, 0.4f},  {1107, 0.5f, 0.28f},
                                     {1830, 0.35f, 0.18f}, {2735, 0.25f, 0.12f}, {331, 0.45f, 0.35f},
                                     {752, 0.35f, 0.3f},   {1413, 0.25f, 0.2f}};
    // Random start phases keep the partials from all rising from zero together; the seed makes
    // them the same on each run.
    for (const auto& mode : MODES)
        bar.addMode(mode[0], mode[1], mode[2], rng.unit());
    COscillator thud;
    CStateFilter crack;
    return render(0.6f, [&](float t) {
        float ring = bar.process() * 0.45f;
        float impact = thud.sine(expGlide(t, 0.15f, 110.0f, 45.0f)) * std::exp(-t / 0.1f);
        crack.tune(3500.0, 0.7);
        crack.process(rng.bipolar());
        float snap = crack.high * std::exp(-t / 0.005f) * 1.2f;
        return softClip((ring + impact + snap) * 1.4f);
    });
}

CSamples bladeSlash(uint32_t seed)
{
    CRandom rng(seed);
    CStateFilter swish, scrape;
    CModalBank edge;
    static const float MODES[][3] = {{1760, 0.5f, 0.22f}, {2793, 0.4f, 0.18f}, {3951, 0.35f, 0.14f},
                                     {5274, 0.25f, 0.1f}};
    for (const auto& mode : MODES)
        edge.addMode(mode[0], mode[1], mode[2], rng.unit());
    const float strike = 0.1f;
    return render(0.4f, [&](float t) {
        // Both glides meet at 4200 Hz at the strike, so the sweep turns without a jump. It reaches
        // 1500 Hz at 0.3 s and stays there.
        float centre = t < strike ? expGlide(t, strike, 700.0f, 4200.0f) : expGlide(t - strike, 0.2f, 4200.0f, 1500.0f);
        swish.tune(centre, 2.0);
        swish.process(rng.bipolar());
        float whoosh = swish.band * (0.35f + 0.65f * smoothBump(t, 0.0f, strike * 0.8f, 0.3f)) * 1.8f;
        float x = whoosh;
        // The ringing edge waits for the strike. From here each sample draws two random numbers
        // instead of one, so moving the strike also changes the swish noise after it.
        if (t >= strike) {
            float u = t - strike;
            scrape.tune(5000.0, 0.7);
            scrape.process(rng.bipolar());
            x += edge.process() * 0.6f + scrape.high * smoothBump(u, 0.0f, 0.01f, 0.12f) * 0.8f;
        }
        return x;
    });
}
