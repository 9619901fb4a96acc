/*
 * Renders a parsed song in two stages. First the sections are walked in song order and each play
 * is drawn, as notes or drum hits, into the bus of its instrument. Then one pass over the samples
 * applies gains, feeds the shared echo and reverb, and hands the mix to finishLoop. Positions are
 * counted in steps from the start of the song and become samples only through stepToSample. The
 * song must have passed parseSong, since names and indexes are used here without tests.
 */
#include "tools/sounds/SongRenderer.h"

#include "tools/sounds/Mastering.h"

#include <cmath>
#include <cstdlib>

namespace {

// Reverb and echo tails need this long to die away below hearing.
constexpr float TAIL_SECONDS = 6.0f;
constexpr float LOOP_PEAK = 0.89f;

// startStep counts from the start of the song, and lengthSteps includes the holds, so it is at
// least 1.
struct CNoteEvent {
    long startStep;
    int lengthSteps;
    std::vector<int> notes;   // MIDI numbers
    float velocity;
};

// A step is a quarter of a beat: at tempo 120 a beat lasts 0.5 s and a step 0.125 s. The result is
// kept fractional.
double samplesPerStep(const CSong& song)
{
    return SAMPLE_RATE * 60.0 / song.tempo / 4.0;
}

// Rounds from the absolute step instead of adding up rounded steps, so a position is at most half
// a sample off however long the song is.
long stepToSample(const CSong& song, long step)
{
    return std::lround(double(step) * samplesPerStep(song));
}

// A section counts each time the order names it: two passes of an 8-bar verse make 256 steps.
long totalSteps(const CSong& song)
{
    long steps = 0;
    for (const std::string& name : song.order)
        steps += song.sections.at(name).bars * STEPS_PER_BAR;
    return steps;
}

// A chord tone placed near the instrument's register: the root within
// [rootLow, rootLow + 12), the other tones above it.
int chordRoot(const CChord& chord, int rootLow)
{
    // The second + 12 and % 12 are needed because % keeps the sign of a negative left side. For C
    // (0) and rootLow 45, -45 % 12 is -9, which becomes 3 and gives note 48.
    int root = rootLow + ((chord.root - rootLow) % 12 + 12) % 12;
    return root;
}

// Picks tones by their position in the chord, so degree 3 on a sus4 chord gives 5 semitones. The
// fallback serves chords with too few tones: degree 7 on a plain triad gives 10.
int degreeOffset(const CChord& chord, int degree)
{
    auto tone = [&](size_t index, int fallback) {
        return index < chord.intervals.size() ? chord.intervals[index] : fallback;
    };
    switch (degree) {
    case 1: return 0;
    case 3: return tone(1, 4);
    case 5: return tone(2, 7);
    case 7: return tone(3, 10);
    case 8: return 12;
    case 10: return tone(1, 4) + 12;
    case 12: return tone(2, 7) + 12;
    case 14: return tone(3, 10) + 12;
    case 15: return 24;
    }
    return 0;
}

// The chord voiced for a pad: each tone folded into one octave above the
// register's start, so that changes move by small steps, plus the root an
// octave below for body.
std::vector<int> voicedChord(const CChord& chord, int rootLow)
{
    // For F (root 5) and rootLow 45 the tones 5, 9 and 12 become 53, 45 and 48, and the added low
    // root is 41.
    std::vector<int> notes;
    for (int interval : chord.intervals) {
        int pitch = chord.root + interval;
        notes.push_back(rootLow + ((pitch - rootLow) % 12 + 12) % 12);
    }
    notes.push_back(chordRoot(chord, rootLow) - 12);
    return notes;
}

// Expects a token without its accent mark. A named note ignores the chord; offsets and degrees
// count from the chord's root, so over Am with rootLow 45 "-2" gives 43 and "10" gives 60.
std::vector<int> stepNotes(std::string token, const CChord& chord, int rootLow)
{
    if (token == "x")
        return voicedChord(chord, rootLow);
    int value = 0;
    if (parseNoteName(token, &value))
        return {value};
    int root = chordRoot(chord, rootLow);
    if (token[0] == '+' || token[0] == '-')
        return {root + std::atoi(token.c_str())};
    return {root + degreeOffset(chord, std::atoi(token.c_str()))};
}

// Turns one play of a pitched pattern into note events: a note lasts over
// the holds that follow it, up to the next note or rest.
void collectNotes(const CSong& song, const CSection& section, const CPlay& play, long sectionStep,
                  std::vector<CNoteEvent>* events)
{
    const CPattern& pattern = song.patterns.at(play.pattern);
    const CInstrumentSetup& setup = song.instruments[size_t(pattern.instrument)];
    std::vector<CChord> chords(section.chords.size());
    for (size_t i = 0; i < chords.size(); ++i)
        parseChord(section.chords[i], &chords[i]);
    // The parser's check makes this division exact, which keeps the chord index below in range for
    // every step of the section.
    int stepsPerChord = section.bars * STEPS_PER_BAR / int(chords.size());

    int first = play.fromBar * STEPS_PER_BAR;
    int last = play.toBar * STEPS_PER_BAR;
    CNoteEvent* open = nullptr;
    for (int step = first; step < last; ++step) {
        // The pattern starts over at the play's first bar, whereas chords are counted from the
        // start of the section.
        std::string token = pattern.steps[size_t((step - first) % (pattern.bars * STEPS_PER_BAR))];
        if (token == "-") {
            // A hold with no note before it stays silent. A hold at the start of a repeat
            // lengthens the last note of the previous pass, which also keeps its old chord.
            if (open)
                ++open->lengthSteps;
            continue;
        }
        // Cleared before the rest is tested, so holds after a rest do not lengthen an earlier
        // note.
        open = nullptr;
        if (token == ".")
            continue;
        float velocity = 0.8f;
        if (token.size() > 1 && token.back() == '!') {
            token.pop_back();
            velocity = 1.0f;
        }
        const CChord& chord = chords[size_t(step / stepsPerChord)];
        events->push_back({sectionStep + step, 1, stepNotes(token, chord, setup.rootLow), velocity});
        // push_back may move the events, so the pointer is taken afresh after each one; holds only
        // change the length and never add an event.
        open = &events->back();
    }
}

void renderPitched(const CSong& song, const CInstrumentSetup& setup, const std::vector<CNoteEvent>& events,
                   CRandom& rng, CSamples* bus)
{
    // The gap is 0.02 s, or a fifth of a step when steps are shorter than 0.1 s (above tempo 150),
    // so even a one-step note keeps a positive length.
    double stepSeconds = samplesPerStep(song) / SAMPLE_RATE;
    for (const CNoteEvent& event : events) {
        // A little short of the full length keeps repeated notes distinct.
        float held = float(event.lengthSteps * stepSeconds - std::min(0.02, stepSeconds * 0.2));
        // The notes of an event start together, each scaled by one over the root of their number:
        // four notes play at 0.5 each.
        long start = stepToSample(song, event.startStep);
        for (int note : event.notes)
            mixInto(*bus, renderVoice(setup.voice, noteHz(note), held, event.velocity, rng),
                    1.0f / std::sqrt(float(event.notes.size())), int(start));
    }
}

void renderDrums(const CSong& song, const CPattern& pattern, const CPlay& play, long sectionStep,
                 CRandom& rng, CSamples* bus)
{
    int first = play.fromBar * STEPS_PER_BAR;
    int last = play.toBar * STEPS_PER_BAR;
    for (const CDrumLine& line : pattern.drumLines) {
        for (int step = first; step < last; ++step) {
            char hit = line.hits[size_t((step - first) % (pattern.bars * STEPS_PER_BAR))];
            if (hit == '.')
                continue;
            // The last case is the ghost hit "o"; the parser lets no other character through.
            float velocity = hit == 'X' ? 1.0f : hit == 'x' ? 0.75f : 0.4f;
            mixInto(*bus, renderDrum(line.piece, velocity, rng), 1.0f,
                    int(stepToSample(song, sectionStep + step)));
        }
    }
}

} // namespace

size_t songLengthSamples(const CSong& song)
{
    return size_t(stepToSample(song, totalSteps(song)));
}

CSamples renderSong(const CSong& song, uint32_t seed)
{
    CRandom rng(seed);
    size_t loopLength = songLengthSamples(song);
    size_t renderLength = loopLength + size_t(secondsToSamples(TAIL_SECONDS));
    // One bus per instrument, under the same index as in the song, so patterns that share an
    // instrument also share its gain and sends.
    std::vector<CSamples> buses(song.instruments.size(), CSamples(renderLength, 0.0f));

    long sectionStep = 0;
    for (const std::string& name : song.order) {
        const CSection& section = song.sections.at(name);
        for (const CPlay& play : section.plays) {
            const CPattern& pattern = song.patterns.at(play.pattern);
            const CInstrumentSetup& setup = song.instruments[size_t(pattern.instrument)];
            CSamples* bus = &buses[size_t(pattern.instrument)];
            if (setup.drums) {
                renderDrums(song, pattern, play, sectionStep, rng, bus);
            } else {
                std::vector<CNoteEvent> events;
                collectNotes(song, section, play, sectionStep, &events);
                renderPitched(song, setup, events, rng, bus);
            }
        }
        // Moves on only after all plays of the section, so they sound on top of each other.
        sectionStep += section.bars * STEPS_PER_BAR;
    }

    CReverb room;
    CDelay echo(int(stepToSample(song, song.delaySteps)), song.delayFeedback, 3500.0);
    CDcBlocker blocker;
    CSamples mix(renderLength, 0.0f);
    for (size_t i = 0; i < renderLength; ++i) {
        float dry = 0, roomSend = 0, echoSend = 0;
        for (size_t b = 0; b < buses.size(); ++b) {
            const CInstrumentSetup& setup = song.instruments[b];
            float s = i < buses[b].size() ? buses[b][i] * setup.gain : 0.0f;
            dry += s;
            roomSend += s * setup.reverb;
            echoSend += s * setup.delay;
        }
        // The echo runs first because part of it feeds the room. Both are called for every sample,
        // even with silent sends, so that their tails ring out.
        float echoed = echo.process(echoSend);
        float wet = room.process(roomSend + echoed * 0.3f);
        mix[i] = blocker.process(dry + echoed * 0.5f + wet);
    }
    return finishLoop(mix, loopLength, LOOP_PEAK);
}
