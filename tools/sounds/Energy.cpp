/*
 * Makes the electric and beam-like effects by layering oscillators and filtered noise. Each
 * function sets up its own generators, then hands render a lambda that is called once per sample
 * in time order; the lambda captures them by reference, so phases and filter memory run on through
 * the sound. Pitch, cutoff and level are worked out afresh from t. Functions with a seed draw all
 * their randomness from one CRandom, so adding, removing or reordering a draw changes the noise
 * that follows.
 */
#include "tools/sounds/Energy.h"

#include <cmath>

namespace {

// A gate that flickers on and off at random, like an arc that keeps
// striking: open for `onShare` of the time.
class CArcGate {
public:
    float process(CRandom& rng, float t, float onShare)
    {
        // nextChange starts at 0, so the first call already draws a state. Each state lasts 4 to
        // 20 ms, and the low-pass rounds its edges so that switching does not click.
        if (t >= nextChange) {
            target = rng.unit() < onShare ? 1.0f : 0.0f;
            nextChange = t + rng.range(0.004f, 0.02f);
        }
        return smooth.lowpass(target, 400.0);
    }

private:
    float target = 1.0f, nextChange = 0.0f;
    COnePole smooth;
};

} // namespace

CSamples laserZap(float seconds, float startHz, float endHz, double pulseWidth, float brightness)
{
    COscillator square, saw(0.25), sub(0.5);
    CStateFilter filter;
    return render(seconds, [&](float t) {
        // The glide ends at 80% of the sound. For 0.15 s and 2400 to 480 Hz it passes about 1073
        // Hz at 0.06 s and holds from 0.12 s.
        double f = expGlide(t, seconds * 0.8f, startHz, endHz);
        float x = square.pulse(f, pulseWidth) * 0.6f + saw.saw(f * 1.5) * 0.25f + sub.sine(f * 0.5) * 0.3f;
        // Adding f keeps the cutoff above the main pitch however far the brightness has faded, so
        // the tone itself is not filtered away.
        float y = filter.filter(x, brightness * std::exp(-t / (seconds * 0.6f)) + f, 0.9);
        return y * attackDecay(t, 0.002f, seconds * 0.35f);
    });
}

CSamples electricZap(uint32_t seed, float buzzHz)
{
    CRandom rng(seed);
    COscillator buzz, buzz2, strike;
    CStateFilter crackle;
    CArcGate gate;
    return render(0.3f, [&](float t) {
        // The gain of 3 drives the clipper hard for a rough buzz, and the 0.4 after it keeps the
        // hum within -0.4 to 0.4.
        float hum = softClip((buzz.saw(buzzHz) + buzz2.pulse(buzzHz * 2.01, 0.2) * 0.6f) * 3.0f) * 0.4f;
        crackle.tune(3800.0, 0.8);
        crackle.process(rng.bipolar());
        float arc = (hum + crackle.high * 0.9f + crackle.band * 0.4f) * gate.process(rng, t, 0.65f);
        float snap = strike.sine(expGlide(t, 0.05f, 3000.0f, 700.0f)) * std::exp(-t / 0.02f) * 0.5f;
        return (arc + snap) * attackDecay(t, 0.002f, 0.11f);
    });
}

CSamples powerBeam(uint32_t seed)
{
    CRandom rng(seed);
    COscillator a, b(0.33), c(0.66), d(0.1), growl, boom;
    CStateFilter filter, hiss;
    return render(1.0f, [&](float t) {
        double f = expGlide(t, 0.9f, 210.0f, 68.0f);
        // The two detuned saws sit 0.7% to either side, about 1.5 Hz at 210 Hz, so they beat
        // slowly against the middle one.
        float thick = a.saw(f) + b.saw(f * 1.007) + c.saw(f * 0.993) + d.pulse(f * 2.0, 0.3) * 0.5f;
        thick *= 0.7f + 0.3f * growl.sine(f * 0.5);
        float y = filter.filter(thick * 0.3f, expGlide(t, 1.0f, 5200.0f, 380.0f), 1.5);
        hiss.tune(2500.0, 0.7);
        hiss.process(rng.bipolar());
        float blast = hiss.high * std::exp(-t / 0.08f) * 0.25f;
        float thump = boom.sine(expGlide(t, 0.25f, 120.0f, 40.0f)) * std::exp(-t / 0.2f);
        // The second term is already 0.4 at t = 0, so the blast is heard while the first is still
        // ramping up.
        float level = attackDecay(t, 0.004f, 0.45f) * 0.6f + 0.4f * std::exp(-t / 0.25f);
        return softClip((y + blast + thump) * level * 1.6f);
    });
}

CSamples shieldHum(uint32_t seed, bool rising)
{
    CRandom rng(seed);
    // Braced lists are evaluated left to right, so the three start phases take the seed's first
    // three numbers in a fixed order.
    COscillator voices[3] = {COscillator(rng.unit()), COscillator(rng.unit()), COscillator(rng.unit())};
    COscillator shimmer, tremolo;
    CStateFilter filter;
    const float span = 1.3f;
    return render(1.5f, [&](float t) {
        double f = rising ? expGlide(t, span, 90.0f, 270.0f) : expGlide(t, span, 270.0f, 70.0f);
        double cutoff = rising ? expGlide(t, span, 350.0f, 2600.0f) : expGlide(t, span, 2600.0f, 220.0f);
        float x = voices[0].saw(f) + voices[1].saw(f * 1.006) + voices[2].saw(f * 0.994);
        float y = filter.filter(x * 0.33f, cutoff, 2.2) + shimmer.sine(f * 4.0) * 0.15f;
        float rate = rising ? 6.0f + 10.0f * clamp01(t / span) : 16.0f - 10.0f * clamp01(t / span);
        float pulse = 0.75f + 0.25f * tremolo.sine(rate);
        // Rising starts at a quarter of full level and reaches it at 0.3 s; falling starts full
        // and fades.
        float level = rising ? clamp01(0.25f + t / 0.4f) : std::exp(-t / 0.8f);
        return y * pulse * level;
    });
}

CSamples servoWhine(uint32_t seed)
{
    CRandom rng(seed);
    COscillator motor, overtone, mains, wobble;
    CStateFilter body, crackle;
    return render(4.0f, [&](float t) {
        double f = 420.0 * (1.0 + 0.006 * wobble.sine(5.0));
        float x = motor.saw(f) * 0.5f + overtone.pulse(f * 2.01, 0.3) * 0.2f + mains.saw(100.0) * 0.3f;
        float y = body.filter(x, 1800.0, 1.8);
        crackle.tune(5000.0, 0.7);
        crackle.process(rng.bipolar());
        float fizz = crackle.high * 0.08f;
        // Only the first 20 ms are ramped; the level then holds up to the last sample.
        return (y + fizz) * clamp01(t / 0.02f);
    });
}

CSamples chargeUp(uint32_t seed)
{
    CRandom rng(seed);
    COscillator a(rng.unit()), b(rng.unit()), c, tremolo;
    CStateFilter filter, swirl;
    const float span = 4.0f;
    return render(5.0f, [&](float t) {
        double f = expGlide(t, span, 70.0f, 880.0f);
        float x = a.saw(f) + b.saw(f * 1.005) + c.sine(f * 2.0) * 0.5f;
        float y = filter.filter(x * 0.4f, expGlide(t, span, 300.0f, 6000.0f), 2.0);
        swirl.tune(expGlide(t, span, 400.0f, 5000.0f), 3.0);
        swirl.process(rng.bipolar());
        // The pulsing speeds up from 4 to 26 Hz by 4 s. The last second holds the final pitch,
        // cutoff and level.
        float rate = 4.0f + 22.0f * clamp01(t / span);
        float pulse = 0.7f + 0.3f * tremolo.sine(rate);
        float level = 0.35f + 0.65f * clamp01(t / span);
        return (y + swirl.band * 0.5f) * pulse * level;
    });
}
