/*
 * Synthesises moving things as noise and oscillators whose pitch, filter cutoff and level follow
 * curves over time. The functions share one pattern: set up generators, then let the lambda
 * compute one sample from t, with the captured filters and oscillators keeping their state between
 * calls. Where a filter's band or high output is read directly, tune and process must come first
 * so that it belongs to the current sample. Oscillator phases are fixed, so the seed varies only
 * the noise, except in dyingEngine, where it also decides the misfires.
 */
#include "tools/sounds/Motion.h"

#include <cmath>

namespace {

// The pitch ratio heard from a source passing at `passTime`: higher while it
// approaches, lower once it has passed, with a smooth turn between.
float doppler(float t, float passTime, float sharpness, float ratio)
{
    // Runs from -1 to 1, so the result goes from `ratio` through exactly 1 at passTime to 1/ratio.
    // About three quarters of the change on each side happens within 1/sharpness seconds: 0.25 s
    // for the jet, 0.625 s for the huge flyby.
    float side = std::tanh((t - passTime) * sharpness);
    return std::pow(ratio, -side);
}

} // namespace

CSamples shortWhoosh(uint32_t seed)
{
    CRandom rng(seed);
    CStateFilter air, body;
    return render(0.6f, [&](float t) {
        // The centre and the level below follow the same bump, so the whoosh is brightest when it
        // is loudest: 600 Hz at rest, 2800 Hz at the full bump.
        float centre = 600.0f + 2200.0f * smoothBump(t, 0.0f, 0.22f, 0.6f);
        air.tune(centre, 1.6);
        air.process(rng.bipolar());
        // Draws fresh noise instead of reusing the value above, so the low layer is independent of
        // the air.
        float low = body.filter(rng.bipolar(), 350.0, 0.7);
        float level = 0.2f + 0.8f * smoothBump(t, 0.0f, 0.22f, 0.6f);
        return (air.band * 1.6f + low * 0.5f) * level;
    });
}

CSamples engineBurst(uint32_t seed)
{
    CRandom rng(seed);
    COscillator a(0.1), b(0.6), c(0.3);
    CStateFilter tone, roar;
    return render(1.0f, [&](float t) {
        double f = expGlide(t, 0.7f, 70.0f, 185.0f);
        // The third oscillator is slightly sharp of the octave. Against the first saw's second
        // harmonic it beats at 1.4 Hz when f is 70 and 3.7 Hz at 185, which roughens the tone as
        // the engine revs up.
        float x = a.saw(f) + b.pulse(f * 0.5, 0.4) * 0.6f + c.saw(f * 2.02) * 0.35f;
        float y = tone.filter(x, expGlide(t, 0.6f, 450.0f, 3200.0f), 1.2);
        float hiss = roar.filter(rng.bipolar(), expGlide(t, 0.6f, 600.0f, 2500.0f), 0.8);
        float level = attackDecay(t, 0.02f, 0.9f) * (0.55f + 0.45f * smoothBump(t, 0.0f, 0.4f, 1.0f));
        return softClip((y * 0.6f + hiss * 0.8f) * level * 1.5f);
    });
}

CSamples fallingWhine(uint32_t seed, float startHz, float endHz, float vibratoHz)
{
    CRandom rng(seed);
    COscillator tone, edge, wobble;
    CStateFilter wind;
    return render(1.0f, [&](float t) {
        // The wobble is 2 percent either way and is part of f, so the wind band tuned from f below
        // sways with the whine.
        double f = expGlide(t, 1.0f, startHz, endHz) * (1.0 + 0.02 * wobble.sine(vibratoHz));
        float x = tone.triangle(f) * 0.6f + edge.saw(f) * 0.15f;
        wind.tune(f * 1.6, 2.0);
        wind.process(rng.bipolar());
        float level = 0.45f + 0.55f * smoothBump(t, 0.0f, 0.15f, 1.0f);
        return (x + wind.band * 0.5f) * level;
    });
}

CSamples missileLaunch(uint32_t seed)
{
    CRandom rng(seed);
    CStateFilter hiss, burn;
    COscillator pop;
    // Three layers with their own envelopes: the thump is gone first, then the rumble, and the
    // hiss lasts longest. Their sum is clipped together, so the loud start is squashed most.
    return render(0.7f, [&](float t) {
        hiss.tune(expGlide(t, 0.4f, 1400.0f, 4200.0f), 0.9);
        hiss.process(rng.bipolar());
        float jet = (hiss.band + hiss.high * 0.5f) * attackDecay(t, 0.015f, 0.35f);
        float rumble = burn.filter(rng.bipolar(), 320.0, 0.8) * 1.8f * attackDecay(t, 0.01f, 0.25f);
        float bang = pop.sine(expGlide(t, 0.06f, 180.0f, 60.0f)) * std::exp(-t / 0.04f);
        return softClip((jet * 1.3f + rumble + bang) * 1.3f);
    });
}

CSamples hugeFlyby(uint32_t seed)
{
    CRandom rng(seed);
    COscillator hull(0.2), hull2(0.7);
    CStateFilter air, low, tone;
    // Shared by the loudness bump and the Doppler turn, so that the pitch falls through its true
    // value just as the craft is nearest.
    const float pass = 2.1f;
    return render(4.0f, [&](float t) {
        float near = smoothBump(t, 0.0f, pass, 4.0f);
        float shift = doppler(t, pass, 1.6f, 1.35f);
        air.tune(500.0 * shift + 900.0 * near, 1.2);
        air.process(rng.bipolar());
        float rumble = low.filter(rng.bipolar(), 180.0 + 250.0 * near, 0.8) * 2.2f;
        // The drone falls from nearly 84 Hz to 46 Hz. The second saw at 1.51 is just off a perfect
        // fifth, which gives a slow throb of about one beat a second.
        double f = 62.0 * shift;
        float drone = tone.filter(hull.saw(f) + hull2.saw(f * 1.51) * 0.5f, 300.0 + 500.0 * near, 1.0);
        float level = 0.15f + 0.85f * near;
        return softClip((air.band * 1.2f + rumble + drone * 0.5f) * level * 1.3f);
    });
}

CSamples jetPass(uint32_t seed)
{
    CRandom rng(seed);
    COscillator turbine, fan;
    CStateFilter roar, low;
    const float pass = 0.6f;
    return render(1.5f, [&](float t) {
        float near = smoothBump(t, 0.0f, pass, 1.5f);
        float shift = doppler(t, pass, 4.0f, 1.25f);
        // The whine slides from about 1870 Hz down to 1200 Hz. The fan runs two octaves below it
        // and so shifts along with it.
        double whine = 1500.0 * shift;
        float tone = turbine.sine(whine) * 0.25f + fan.saw(whine * 0.25) * 0.12f;
        roar.tune(1200.0 * shift + 1000.0 * near, 0.9);
        roar.process(rng.bipolar());
        float body = low.filter(rng.bipolar(), 250.0, 0.8) * 1.5f;
        float level = 0.12f + 0.88f * near;
        return softClip((tone + roar.band * 1.3f + body) * level * 1.4f);
    });
}

CSamples cameraLift(uint32_t seed)
{
    CRandom rng(seed);
    COscillator motor, gear;
    CStateFilter whine, air;
    return render(4.0f, [&](float t) {
        double f = expGlide(t, 3.6f, 170.0f, 430.0f);
        // The filter sits on the motor's third harmonic and climbs with it, from 510 to 1290 Hz,
        // so the servo keeps its timbre as it speeds up.
        float servo = whine.filter(motor.saw(f) + gear.pulse(f * 0.25, 0.2) * 0.4f, f * 3.0, 2.5);
        air.tune(expGlide(t, 3.6f, 500.0f, 2500.0f), 1.0);
        air.process(rng.bipolar());
        float rise = 0.5f + 0.5f * clamp01(t / 3.0f);
        // Starts at 0.2 and is full after 40 ms. The fade from 3.5 s reaches 0 at 4 s, so both
        // numbers must follow the length given to render.
        float level = clamp01(t / 0.05f + 0.2f) * (t < 3.5f ? 1.0f : clamp01((4.0f - t) / 0.5f));
        return (servo * 0.45f + air.band * 0.9f * rise) * level;
    });
}

CSamples dyingEngine(uint32_t seed)
{
    CRandom rng(seed);
    COscillator piston, harmonic;
    CStateFilter tone, cough;
    // These outlive a single sample: the lambda captures them by reference. With nextChange at 0
    // the first sample already makes a decision.
    float gate = 1.0f, gateTarget = 1.0f, nextChange = 0.0f;
    COnePole gateSmooth;
    return render(2.0f, [&](float t) {
        // The engine misfires more and more often as it dies.
        if (t >= nextChange) {
            float failing = clamp01(t / 1.6f);
            // The chance of a misfire grows from 30 percent at the start to 90 percent from 1.6 s
            // on. The wait until the next decision also doubles, from 30-120 ms to 60-240 ms, so
            // late dropouts last longer.
            gateTarget = rng.unit() < 0.3f + 0.6f * failing ? 0.05f : 1.0f;
            nextChange = t + rng.range(0.03f, 0.12f) * (1.0f + failing);
        }
        // Smoothing turns the jumps of the target into short ramps; switching the tone directly
        // would click.
        gate = gateSmooth.lowpass(gateTarget, 60.0);
        double f = expGlide(t, 1.9f, 62.0f, 22.0f);
        float x = piston.saw(f) + harmonic.pulse(f * 2.0, 0.3) * 0.5f;
        float y = tone.filter(x, expGlide(t, 1.9f, 1600.0f, 250.0f), 1.4);
        // Uses the inverse of the gate, so the coughing noise fills the gaps in which the engine
        // tone drops out.
        float splutter = cough.filter(rng.bipolar(), 700.0, 0.9) * (1.0f - gate) * 1.6f;
        float level = std::exp(-t / 1.1f);
        return softClip((y * gate + splutter) * level * 1.6f);
    });
}
