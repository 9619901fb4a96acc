/*
 * Makes robot speech and cries by sending a buzz through vowel resonances and then through a
 * mechanical finish. CFormantVoice produces the voiced sound, CRobotiser degrades it, and the
 * three public functions steer pitch, vowel and level over time. Both classes keep oscillator,
 * filter and delay state, so each object serves one sound and is stepped once per sample in time
 * order. For robotChatter a plan of syllables is drawn first, and the same generator then supplies
 * the noise, so one added draw in the plan changes everything after it.
 */
#include "tools/sounds/RobotVoices.h"

#include <cmath>
#include <vector>

namespace {

// Resonance centres in Hz, from lowest to highest.
struct CVowel {
    float f1, f2, f3;
};

// Formant centres of a few vowels (a, e, i, o, u, ae, er).
const CVowel VOWELS[] = {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410},
                         {300, 870, 2240},  {660, 1720, 2410}, {490, 1350, 1690}};
// Must match the length of VOWELS, since planSyllables uses it to pick a random index.
const int VOWEL_COUNT = 7;
// Indices into VOWELS, so they depend on its order. The last two vowels have no name here and are
// reached only by the random pick.
const int VOWEL_A = 0, VOWEL_E = 1, VOWEL_I = 2, VOWEL_O = 3, VOWEL_U = 4;

// A buzz through three resonances that glide toward their targets, so one
// vowel flows into the next.
class CFormantVoice {
public:
    explicit CFormantVoice(double pulseWidth) : width(pulseWidth) {}

    // `scale` moves all three resonances together without touching the pitch, like a smaller or
    // larger throat: at 1.25 the first centre of "a" goes from 730 to about 913 Hz.
    float process(double pitchHz, const CVowel& vowel, float scale)
    {
        float buzz = glottis.pulse(pitchHz, width) * 0.7f + edge.saw(pitchHz) * 0.3f;
        // The targets may jump from one sample to the next; these low-passes make the centres
        // slide, so a change of vowel does not click.
        double f1 = glide[0].lowpass(vowel.f1 * scale, 30.0);
        double f2 = glide[1].lowpass(vowel.f2 * scale, 30.0);
        double f3 = glide[2].lowpass(vowel.f3 * scale, 30.0);
        // The Q values 5, 8 and 10 return as divisors in the sum below. Change them in both
        // places, or the balance between the formants shifts.
        formant[0].tune(f1, 5.0);
        formant[1].tune(f2, 8.0);
        formant[2].tune(f3, 10.0);
        for (CStateFilter& f : formant)
            f.process(buzz);
        // Band outputs peak at Q; bring each back to unity before weighting.
        return formant[0].band / 5.0f + formant[1].band * 0.6f / 8.0f + formant[2].band * 0.3f / 10.0f;
    }

private:
    double width;
    COscillator glottis, edge;
    COnePole glide[3];
    CStateFilter formant[3];
};

// The mechanical finish of a voice: ring modulation, sample-rate and bit
// reduction, and a short comb that makes it sound like a tin can.
class CRobotiser {
public:
    // The comb gets at least one slot even when it is switched off, so the remainder by its size
    // is never taken by zero. A ringShare of 0, a holdSamples of 1 and a combMs of 0 each switch
    // their stage off.
    CRobotiser(float ringHertz, float ringShare, int holdSamples, float combMs)
        : ringHz(ringHertz), ringMix(ringShare), hold(holdSamples),
          comb(size_t(std::max(1, int(combMs * SAMPLE_RATE / 1000.0f))), 0.0f), useComb(combMs > 0)
    {
    }

    float process(float x)
    {
        // The factor swings between 1 - 2 * ringMix and 1. A mix of 0.5 pulses between silence and
        // full level, while 0.8 goes down to -0.6 and so also flips the sign.
        if (ringMix > 0)
            x *= (1.0f - ringMix) + ringMix * ring.sine(ringHz);
        // Takes a new value every `hold` samples and rounds it to steps of 1/24, so 0.03 becomes
        // about 0.042. With a hold of 1 the rounding is skipped as well.
        if (hold > 1) {
            if (counter++ % hold == 0)
                held = std::round(x * 24.0f) / 24.0f;
            x = held;
        }
        if (useComb) {
            // Read before the slot is overwritten: it holds the value from one full comb length
            // ago. A single click of 1 returns as 0.7, 0.385, 0.21 and so on, dying out because
            // the feedback is below 1.
            float delayed = comb[combPos];
            comb[combPos] = x + delayed * 0.55f;
            combPos = (combPos + 1) % comb.size();
            x = x + delayed * 0.7f;
        }
        return x;
    }

private:
    float ringHz, ringMix;
    int hold;
    int counter = 0;
    float held = 0;
    COscillator ring;
    std::vector<float> comb;
    size_t combPos = 0;
    bool useComb;
};

// The rows of CHATTER fill these fields by position, and most are plain floats, so a reordered
// field would still compile but give the wrong voice.
struct CChatterStyle {
    uint32_t seed;
    float seconds;
    float pitchHz;
    float formantScale;
    float syllableSeconds;
    float ringHz, ringMix;
    int crushHold;
    float vibratoDepth, vibratoHz;
    float contour;     // pitch drift over the phrase (+ rises like a question)
    float combMs;
    double pulseWidth;
};

// The seven enemy voices: each its own register, pace and machinery.
const CChatterStyle CHATTER[7] = {
    {101, 0.55f, 92, 0.85f, 0.090f, 0, 0, 3, 0, 0, -0.20f, 0, 0.30},       // low, crushed grunt
    {202, 0.50f, 240, 1.25f, 0.060f, 0, 0, 1, 0.03f, 9, 0.30f, 0, 0.25},   // high, quick chirps
    {303, 0.60f, 130, 1.00f, 0.100f, 55, 0.8f, 1, 0, 0, 0.0f, 0, 0.35},    // monotone ring-modulated droid
    {404, 0.70f, 160, 1.10f, 0.110f, 0, 0, 2, 0.08f, 7, -0.10f, 0, 0.30},  // warbling
    {505, 0.65f, 110, 0.95f, 0.100f, 0, 0, 1, 0, 0, 0.0f, 4.5f, 0.40},     // tin-can metallic
    {606, 0.45f, 190, 1.15f, 0.045f, 30, 0.5f, 4, 0, 0, 0.10f, 0, 0.20},   // glitchy stutter
    {707, 0.80f, 120, 0.90f, 0.130f, 80, 0.4f, 1, 0.02f, 5, 0.60f, 0, 0.30}, // slow, questioning
};

// Times are in seconds from the start of the phrase; `end` is exclusive.
struct CSyllable {
    float start, end;
    int vowel;
    float pitchRatio;
    float consonant;     // length of the noisy onset, 0 for none
    double consonantHz;  // its colour: hissing or knocking
};

// Lays syllables end to end, sometimes with a short gap, until less than 0.05 s is left. A phrase
// longer than that yields at least one syllable, and robotChatter relies on this when it indexes
// the list.
std::vector<CSyllable> planSyllables(const CChatterStyle& style, CRandom& rng)
{
    static const float STEPS[] = {1.0f, 1.125f, 1.25f, 0.89f, 1.5f, 0.75f};
    std::vector<CSyllable> syllables;
    float t = 0;
    while (t < style.seconds - 0.05f) {
        CSyllable s;
        float length = style.syllableSeconds * rng.range(0.7f, 1.3f);
        s.start = t;
        // Stops 20 ms before the end of the phrase. As t is still more than 50 ms from the end
        // here, even a shortened syllable keeps over 30 ms, so the loop moves forward each time.
        s.end = std::min(t + length, style.seconds - 0.02f);
        s.vowel = rng.below(VOWEL_COUNT);
        s.pitchRatio = STEPS[rng.below(6)];
        bool first = syllables.empty();
        // The first syllable has no consonant, so the phrase opens on a voiced sound. The
        // short-circuit also means that it draws no random number for this.
        s.consonant = (!first && rng.unit() < 0.55f) ? rng.range(0.012f, 0.025f) : 0.0f;
        s.consonantHz = rng.unit() < 0.5f ? 4500.0 : 1800.0;
        syllables.push_back(s);
        t = s.end + (rng.unit() < 0.35f ? rng.range(0.01f, 0.035f) : 0.0f);
    }
    return syllables;
}

} // namespace

CSamples robotChatter(int voice)
{
    // Voices count from 1: 7 takes the last row and 8 wraps round to the first.
    const CChatterStyle& style = CHATTER[(voice - 1) % 7];
    CRandom rng(style.seed);
    std::vector<CSyllable> syllables = planSyllables(style, rng);
    CFormantVoice throat(style.pulseWidth);
    CRobotiser machine(style.ringHz, style.ringMix, style.crushHold, style.combMs);
    COscillator vibrato;
    COnePole pitchGlide;
    CStateFilter hiss;
    size_t current = 0;
    return render(style.seconds, [&](float t) {
        // Moves on only when the next syllable starts, so during a gap the finished one stays
        // current and its vowel and pitch are held.
        while (current + 1 < syllables.size() && t >= syllables[current + 1].start)
            ++current;
        const CSyllable& s = syllables[current];
        float phrase = t / style.seconds;
        // Base pitch, syllable step and phrase drift multiply. For voice 7 a step of 1.5 halfway
        // through gives 120 * 1.5 * 1.3 = 234 Hz.
        double pitch = style.pitchHz * s.pitchRatio * (1.0f + style.contour * phrase);
        // The glide smooths the steps between syllables. Vibrato is applied after it, so the
        // smoothing does not flatten it.
        pitch = pitchGlide.lowpass(float(pitch), 40.0) * (1.0 + style.vibratoDepth * vibrato.sine(style.vibratoHz));
        // Runs in the gaps too, although the result is dropped there, so that the resonances are
        // already moving when the next syllable opens.
        float voiced = throat.process(pitch, VOWELS[s.vowel], style.formantScale);
        hiss.tune(s.consonantHz, 1.2);
        hiss.process(rng.bipolar());
        float x = 0;
        if (t >= s.start && t < s.end) {
            float u = t - s.start;
            float voicedStart = s.consonant;
            // The voice opens in 6 ms once the consonant is over and closes in the last 15 ms.
            // With a 20 ms consonant it is full at 26 ms, while the noise bump ends at 24 ms, so
            // the two overlap instead of leaving a hole.
            float gate = clamp01((u - voicedStart) / 0.006f) * clamp01((s.end - t) / 0.015f);
            float noise = s.consonant > 0 ? smoothBump(u, 0.0f, s.consonant * 0.3f, s.consonant * 1.2f) : 0.0f;
            x = voiced * gate * 3.0f + hiss.band * noise * 0.8f;
        }
        // Fed with zeros during gaps as well, so the comb's echoes ring through them.
        return softClip(machine.process(x) * 1.5f);
    });
}

CSamples robotYelp(int variant)
{
    // Any variant other than 1 gives the second yelp: a lower ring frequency, a comb and a
    // wobbling pitch.
    bool first = variant == 1;
    CRandom rng(first ? 811 : 822);
    CFormantVoice throat(first ? 0.3 : 0.18);
    CRobotiser machine(first ? 70.0f : 40.0f, 0.6f, first ? 3 : 2, first ? 0.0f : 3.0f);
    COscillator wobble;
    CStateFilter crackle;
    const float seconds = 0.6f;
    return render(seconds, [&](float t) {
        // A sharp rise, then a long fall as the machine breaks down.
        double pitch = t < 0.09f ? expGlide(t, 0.09f, first ? 220.0f : 300.0f, first ? 620.0f : 520.0f)
                                 : expGlide(t - 0.09f, 0.5f, first ? 620.0f : 520.0f, first ? 75.0f : 110.0f);
        if (!first)
            pitch *= 1.0 + 0.12 * wobble.sine(12.0);
        // Blends the vowel over the whole yelp. In the first one i slides to o, so halfway the
        // second formant stands at 1565 Hz, between 2290 and 840.
        float shape = clamp01(t / seconds);
        const CVowel& from = VOWELS[first ? VOWEL_I : VOWEL_E];
        const CVowel& to = VOWELS[first ? VOWEL_O : VOWEL_U];
        CVowel vowel = {from.f1 + (to.f1 - from.f1) * shape, from.f2 + (to.f2 - from.f2) * shape,
                        from.f3 + (to.f3 - from.f3) * shape};
        float voiced = throat.process(pitch, vowel, 1.0f) * 4.0f;
        crackle.tune(3000.0, 0.9);
        crackle.process(rng.bipolar());
        // Lets through about 30 percent of the samples at random, which breaks the steady hiss
        // into crackle.
        float fizz = crackle.band * 0.25f * (rng.unit() < 0.3f ? 1.0f : 0.0f);
        float level = attackDecay(t, 0.005f, 0.35f);
        // The level is applied before the clipping, so the loud start is driven hard and the tail
        // distorts less.
        return softClip(machine.process((voiced + fizz) * level) * 4.0f) * 0.8f;
    });
}

CSamples metalGroan(int variant)
{
    bool first = variant == 1;
    CRandom rng(first ? 911 : 922);
    CFormantVoice throat(0.35);
    // The first groan uses the comb alone. The second adds a slow 23 Hz ring and a longer comb,
    // which resonates lower.
    CRobotiser machine(first ? 0.0f : 23.0f, first ? 0.0f : 0.4f, 1, first ? 7.0f : 9.5f);
    COnePole wander;
    CModalBank creaks;
    COscillator sub;
    float nextCreak = 0.2f;
    const float seconds = 2.0f;
    return render(seconds, [&](float t) {
        // Noise filtered down to 3 Hz becomes a slow drift around 1, so the pitch sags unevenly
        // instead of gliding smoothly.
        double drift = 1.0 + wander.lowpass(rng.bipolar(), 3.0) * 0.6;
        double pitch = expGlide(t, seconds, first ? 72.0f : 90.0f, first ? 34.0f : 30.0f) * drift;
        float shape = clamp01(t / seconds);
        const CVowel& from = VOWELS[first ? VOWEL_O : VOWEL_A];
        const CVowel& to = VOWELS[VOWEL_U];
        CVowel vowel = {from.f1 + (to.f1 - from.f1) * shape, from.f2 + (to.f2 - from.f2) * shape,
                        from.f3 + (to.f3 - from.f3) * shape};
        float voiced = throat.process(pitch, vowel, first ? 0.7f : 0.8f) * 5.0f;
        // Stressed metal creaks now and then under the groan.
        if (t >= nextCreak) {
            // Each creak adds a low and a high mode to the bank, where they stay until the sound
            // ends. At 0.15 to 0.4 s apart there are roughly five to twelve creaks.
            creaks.addMode(rng.range(600.0f, 1600.0f), 0.25f, 0.12f);
            creaks.addMode(rng.range(1800.0f, 3200.0f), 0.12f, 0.08f);
            nextCreak = t + rng.range(0.15f, 0.4f);
        }
        float level = attackDecay(t, 0.03f, 1.1f);
        // The pitch lies well below the lowest formant, which leaves little of the fundamental in
        // the voice; this sine puts the weight back.
        float body = sub.sine(pitch) * 0.3f;
        // The creaks join after the machine, so they get neither ring nor comb, but they fade with
        // the same level.
        return softClip(machine.process((voiced + body) * level) * 2.0f + creaks.process() * level);
    });
}
