/*
 * Implements the sample-by-sample parts that the sound makers are built from: noise, oscillators,
 * filters, delays, decaying partials, envelopes and buffer mixing. The classes keep their phase,
 * filter memory or delay line between calls, so each object belongs to one signal and is stepped
 * once per output sample. The envelope and glide functions keep no state and depend only on the
 * time passed in. Saw and pulse share advance and polyBlep, and CDelay uses a COnePole to darken
 * its loop.
 */
#include "tools/sounds/Dsp.h"

#include <algorithm>
#include <cmath>

uint32_t CRandom::nextBits()
{
    // Zero would map to itself for ever, which is why the constructor replaces a zero seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float CRandom::unit()
{
    // The top 24 bits fit a float exactly, so the largest result stays just below 1 and cannot
    // round up to it.
    return float(nextBits() >> 8) * (1.0f / 16777216.0f);
}

float CRandom::bipolar()
{
    return unit() * 2.0f - 1.0f;
}

namespace {

// Correction that removes the step's aliasing around a discontinuity.
double polyBlep(double t, double dt)
{
    // Just after the wrap the correction runs from -1 to 0, just before it from 0 to 1. At t = 0
    // the raw saw is -1 and subtracting -1 gives 0, the middle of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

double COscillator::advance(double hz)
{
    // Returning the old phase makes the first sample fall on the start phase; floor then keeps the
    // stored one within a single cycle.
    double before = phase;
    phase += hz / SAMPLE_RATE;
    phase -= std::floor(phase);
    return before;
}

float COscillator::sine(double hz)
{
    return float(std::sin(TWO_PI * advance(hz)));
}

float COscillator::saw(double hz)
{
    double dt = std::min(hz / SAMPLE_RATE, 0.5);
    double p = advance(hz);
    return float(2.0 * p - 1.0 - polyBlep(p, dt));
}

float COscillator::pulse(double hz, double width)
{
    double dt = std::min(hz / SAMPLE_RATE, 0.5);
    double p = advance(hz);
    double v = p < width ? 1.0 : -1.0;
    v += polyBlep(p, dt);
    // Moves the falling edge to phase 0 so the same correction fits it: with width 0.3, p = 0.3
    // becomes 1.0 and wraps to 0.
    double shifted = p + 1.0 - width;
    v -= polyBlep(shifted - std::floor(shifted), dt);
    return float(v);
}

float COscillator::triangle(double hz)
{
    double p = advance(hz);
    return float(4.0 * std::fabs(p - 0.5) - 1.0);
}

void CStateFilter::tune(double hz, double q)
{
    // tan grows without limit towards half the sample rate, so the cutoff stops at 0.45 of it,
    // 9922.5 Hz.
    hz = std::clamp(hz, 10.0, SAMPLE_RATE * 0.45);
    g = std::tan(3.141592653589793 * hz / SAMPLE_RATE);
    k = 1.0 / std::max(q, 0.05);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void CStateFilter::process(float in)
{
    double v3 = in - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    // ic1 and ic2 carry the filter's memory to the next sample, so a second call for the same
    // sample would advance it twice.
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    low = float(v2);
    band = float(v1);
    high = float(in - k * v1 - v2);
}

float COnePole::lowpass(float in, double hz)
{
    double a = 1.0 - std::exp(-TWO_PI * hz / SAMPLE_RATE);
    state += float(a * (in - state));
    return state;
}

float CDcBlocker::process(float in)
{
    // A constant input of 1 gives 1, 0.9943, 0.9886 and so on, fading to zero.
    lastOut = in - lastIn + 0.9943f * lastOut;
    lastIn = in;
    return lastOut;
}

CDelay::CDelay(int lengthSamples, float feedbackAmount, double dampCornerHz)
    : line(size_t(std::max(lengthSamples, 1)), 0.0f), feedback(feedbackAmount), dampHz(dampCornerHz)
{
}

float CDelay::process(float in)
{
    // Reading before writing makes the delay exactly line.size() samples; the constructor's
    // minimum of 1 keeps the modulo below valid.
    float out = line[position];
    line[position] = in + damp.lowpass(out, dampHz) * feedback;
    position = (position + 1) % line.size();
    return out;
}

CReverb::CReverb(float roomSize, float dampingAmount) : feedback(roomSize), damping(dampingAmount)
{
    // Mutually prime lengths (about 25 to 37 ms) so the echoes never line up.
    static const int COMB_LENGTHS[] = {558, 594, 638, 678, 711, 745, 778, 808};
    static const int ALLPASS_LENGTHS[] = {278, 220, 170, 112};
    for (int length : COMB_LENGTHS) {
        CComb comb;
        comb.line.assign(size_t(length), 0.0f);
        combs.push_back(comb);
    }
    for (int length : ALLPASS_LENGTHS) {
        CAllPass pass;
        pass.line.assign(size_t(length), 0.0f);
        allPasses.push_back(pass);
    }
}

float CReverb::process(float in)
{
    // A comb builds up a steady input by 1 / (1 - feedback), 6.25 times at 0.84, and eight are
    // summed, hence the small input gain.
    float input = in * 0.015f;
    float out = 0;
    for (CComb& comb : combs) {
        float delayed = comb.line[comb.pos];
        comb.store = delayed * (1.0f - damping) + comb.store * damping;
        comb.line[comb.pos] = input + comb.store * feedback;
        comb.pos = (comb.pos + 1) % comb.line.size();
        out += delayed;
    }
    for (CAllPass& pass : allPasses) {
        float delayed = pass.line[pass.pos];
        pass.line[pass.pos] = out + delayed * 0.5f;
        pass.pos = (pass.pos + 1) % pass.line.size();
        out = delayed - out;
    }
    return out * 3.0f;
}

void CModalBank::addMode(double hz, float amplitude, float decaySeconds, double phase)
{
    // Turns the decay time into a factor per sample, so the level falls to 1/e, about 37%, after
    // decaySeconds.
    modes.push_back({hz, amplitude, float(std::exp(-1.0 / (decaySeconds * SAMPLE_RATE))), phase, 1.0f});
}

float CModalBank::process()
{
    float out = 0;
    for (CMode& mode : modes) {
        out += mode.amplitude * mode.level * float(std::sin(TWO_PI * mode.phase));
        mode.phase += mode.hz / SAMPLE_RATE;
        mode.phase -= std::floor(mode.phase);
        mode.level *= mode.decay;
    }
    return out;
}

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

float expGlide(float t, float span, float from, float to)
{
    // Equal times give equal ratios: 1000 to 250 passes 500 halfway. Both ends must be non-zero
    // and of the same sign.
    return from * std::pow(to / from, clamp01(t / span));
}

float linGlide(float t, float span, float from, float to)
{
    return from + (to - from) * clamp01(t / span);
}

float attackDecay(float t, float attack, float decaySeconds)
{
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decaySeconds);
}

float adsr(float t, float held, float attack, float decay, float sustain, float release)
{
    auto level = [&](float at) {
        if (at < attack)
            return at / attack;
        return sustain + (1.0f - sustain) * std::exp(-(at - attack) / decay);
    };
    if (t < held)
        return level(t);
    // Release starts from the level actually reached: with a 0.1 s attack, a note held for 0.05 s
    // falls from 0.5.
    return level(held) * clamp01(1.0f - (t - held) / release);
}

float smoothBump(float t, float start, float peak, float end)
{
    auto smooth = [](float x) { x = clamp01(x); return x * x * (3.0f - 2.0f * x); };
    if (t <= peak)
        return smooth((t - start) / (peak - start));
    return 1.0f - smooth((t - peak) / (end - peak));
}

float softClip(float x)
{
    return std::tanh(x);
}

float noteHz(double midiNote)
{
    return float(440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0));
}

int secondsToSamples(float seconds)
{
    return int(std::lround(double(seconds) * SAMPLE_RATE));
}

CSamples silence(float seconds)
{
    return CSamples(size_t(secondsToSamples(seconds)), 0.0f);
}

void mixInto(CSamples& target, const CSamples& source, float gain, int offsetSamples)
{
    // The target only ever grows. The offset must not be negative, as the cast would turn it into
    // a huge index.
    size_t needed = size_t(offsetSamples) + source.size();
    if (target.size() < needed)
        target.resize(needed, 0.0f);
    for (size_t i = 0; i < source.size(); ++i)
        target[size_t(offsetSamples) + i] += source[i] * gain;
}
