#pragma once
// Small synthesis building blocks shared by the effect recipes and the music
// renderer. Everything runs at one sample rate and is fully deterministic:
// noise comes from a seeded generator of our own, never from the runtime.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int SAMPLE_RATE = 22050;
constexpr double TWO_PI = 6.283185307179586;

using CSamples = std::vector<float>;

// xorshift32: the same sequence on every machine and every build.
class CRandom {
public:
    explicit CRandom(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t nextBits();
    float unit();      // [0, 1)
    float bipolar();   // [-1, 1)
    float range(float low, float high) { return low + (high - low) * unit(); }
    int below(int count) { return int(nextBits() % uint32_t(count)); }

private:
    uint32_t state;
};

// A phase accumulator; each call advances by one sample at the given
// frequency. Saw and pulse are band-limited (polyBLEP) so sweeps stay clean.
class COscillator {
public:
    explicit COscillator(double startPhase = 0) : phase(startPhase) {}
    float sine(double hz);
    float saw(double hz);
    float pulse(double hz, double width = 0.5);
    float triangle(double hz);

private:
    double advance(double hz);
    double phase;
};

// Topology-preserving state-variable filter: stable at any cutoff, so it
// can be swept freely sample by sample.
class CStateFilter {
public:
    void tune(double hz, double q);
    void process(float in);
    float filter(float in, double hz, double q) { tune(hz, q); process(in); return low; }
    float low = 0, band = 0, high = 0;

private:
    double g = 0, k = 1.4, a1 = 0, a2 = 0, a3 = 0;
    double ic1 = 0, ic2 = 0;
};

// One-pole smoothing low-pass; also used as the damping in feedback paths.
class COnePole {
public:
    float lowpass(float in, double hz);
    float highpass(float in, double hz) { return in - lowpass(in, hz); }

private:
    float state = 0;
};

// Blocks DC and sub-audio drift (about 20 Hz corner).
class CDcBlocker {
public:
    float process(float in);

private:
    float lastIn = 0, lastOut = 0;
};

// A feedback delay line with a damped loop.
class CDelay {
public:
    CDelay(int lengthSamples, float feedback, double dampHz);
    float process(float in);   // returns the wet signal only

private:
    std::vector<float> line;
    size_t position = 0;
    float feedback;
    double dampHz;
    COnePole damp;
};

// A compact mono room reverb: parallel damped combs into series all-passes.
class CReverb {
public:
    explicit CReverb(float roomSize = 0.84f, float damping = 0.35f);
    float process(float in);   // returns the wet signal only

private:
    struct CComb { std::vector<float> line; size_t pos = 0; float store = 0; };
    struct CAllPass { std::vector<float> line; size_t pos = 0; };
    std::vector<CComb> combs;
    std::vector<CAllPass> allPasses;
    float feedback, damping;
};

// A bank of exponentially decaying sine partials: bells, metal, clangs.
class CModalBank {
public:
    void addMode(double hz, float amplitude, float decaySeconds, double phase = 0);
    float process();

private:
    struct CMode { double hz; float amplitude; float decay; double phase; float level; };
    std::vector<CMode> modes;
};

// Envelope and curve helpers; t and the spans are in seconds.
float clamp01(float x);
float expGlide(float t, float span, float from, float to);   // exponential ramp, holds after span
float linGlide(float t, float span, float from, float to);   // linear ramp, holds after span
float attackDecay(float t, float attack, float decaySeconds);
float adsr(float t, float held, float attack, float decay, float sustain, float release);
float smoothBump(float t, float start, float peak, float end); // 0 -> 1 -> 0, smooth
float softClip(float x);
float noteHz(double midiNote);

// Buffer helpers.
CSamples silence(float seconds);
void mixInto(CSamples& target, const CSamples& source, float gain, int offsetSamples = 0);
int secondsToSamples(float seconds);

// Calls `voice(t)` for every sample of a buffer of the given length.
template <typename Voice>
CSamples render(float seconds, Voice&& voice)
{
    CSamples out(size_t(secondsToSamples(seconds)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = voice(float(i) / SAMPLE_RATE);
    return out;
}
