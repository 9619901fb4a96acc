/*
 * Builds short tonal effects from note lists. Each public function seeds its own generator with a
 * fixed number, so a given effect comes out the same every time. It then mixes notes and drum hits
 * at absolute start times into one dry buffer, and withRoom adds reverb and sets the final length
 * last. All layers of an effect draw from the same generator in turn, so reordering the playNotes
 * and hit calls changes start phases and noise.
 */
#include "tools/sounds/Jingles.h"

#include "tools/sounds/Instruments.h"
#include "tools/sounds/SongFile.h"

#include <cmath>
#include <vector>

namespace {

// Times are in seconds from the start of the effect. Notes with the same start form a chord, and
// the sound outlasts `held` by the preset's release.
struct CNote {
    float start;
    float held;
    const char* name;   // e.g. "C5"
    float velocity;
};

int midiOf(const char* name)
{
    // Gives the result a defined value, middle C in MIDI, should parseNoteName write nothing.
    int note = 60;
    parseNoteName(name, &note);
    return note;
}

// Each note is rendered on its own and then mixed in, so overlaps simply add. A brass note held
// 0.09 s rings for 0.25 s in all and so runs under a note that starts 0.11 s after it. `gain`
// applies to the whole list, on top of each note's velocity.
void playNotes(CSamples& out, VoicePreset preset, const std::vector<CNote>& notes, float gain, CRandom& rng)
{
    for (const CNote& note : notes)
        mixInto(out, renderVoice(preset, noteHz(midiOf(note.name)), note.held, note.velocity, rng), gain,
                secondsToSamples(note.start));
}

// Velocity is fixed at 1, so `gain` alone sets how loud the hit is.
void hit(CSamples& out, DrumPiece piece, float start, float gain, CRandom& rng)
{
    mixInto(out, renderDrum(piece, 1.0f, rng), gain, secondsToSamples(start));
}

// Adds a room to the dry sound and cuts the result to its final length.
CSamples withRoom(CSamples dry, float wet, float seconds)
{
    // Resizing comes first: the added silence gives the reverb room to ring out, and anything past
    // `seconds` is dropped before it costs work. In the first fanfare the crash would last until
    // 2.54 s but stops at 1.5 s.
    dry.resize(size_t(secondsToSamples(seconds)), 0.0f);
    CReverb room(0.82f, 0.3f);
    for (float& s : dry)
        s += room.process(s) * wet;
    return dry;
}

} // namespace

CSamples awardFanfare(int variant)
{
    // Any variant other than 1 gives the second fanfare, here and in the tests below.
    CRandom rng(variant == 1 ? 1301 : 1302);
    CSamples out;
    if (variant == 1) {
        playNotes(out, VOICE_BRASS, {{0.0f, 0.09f, "C5", 0.9f}, {0.11f, 0.09f, "E5", 0.9f}, {0.22f, 0.09f, "G5", 0.9f}},
                  0.5f, rng);
        // Four notes sound at once here, so the gain is lower than for the single notes leading up
        // to them.
        playNotes(out, VOICE_BRASS, {{0.34f, 0.85f, "C5", 1.0f}, {0.34f, 0.85f, "E5", 1.0f},
                                     {0.34f, 0.85f, "G5", 1.0f}, {0.34f, 0.85f, "C6", 1.0f}}, 0.35f, rng);
    } else {
        playNotes(out, VOICE_BRASS, {{0.0f, 0.08f, "G4", 0.9f}, {0.1f, 0.08f, "C5", 0.9f},
                                     {0.2f, 0.08f, "E5", 0.9f}, {0.3f, 0.06f, "D5", 0.8f}}, 0.5f, rng);
        playNotes(out, VOICE_BRASS, {{0.4f, 0.8f, "G4", 1.0f}, {0.4f, 0.8f, "E5", 1.0f},
                                     {0.4f, 0.8f, "G5", 1.0f}, {0.4f, 0.8f, "C6", 1.0f}}, 0.35f, rng);
    }
    // Must equal the start time of the closing chord in the lists above, or the drums miss it.
    float chord = variant == 1 ? 0.34f : 0.4f;
    hit(out, DRUM_TOM_LOW, 0.0f, 0.4f, rng);
    hit(out, DRUM_TOM_LOW, chord, 0.7f, rng);
    hit(out, DRUM_CRASH, chord, 0.12f, rng);
    return withRoom(out, 0.3f, 1.5f);
}

CSamples pickupChime()
{
    CRandom rng(1401);
    CSamples out;
    std::vector<CNote> notes = {{0.0f, 0.04f, "C6", 0.8f}, {0.045f, 0.04f, "E6", 0.85f},
                                {0.09f, 0.04f, "G6", 0.9f}, {0.135f, 0.1f, "C7", 1.0f}};
    // Both voices play the same list: the chip gives each note its edge, the bell the shimmer. The
    // last chip note ends at 0.275 s, just inside the 0.3 s length, while the bell's long release
    // is cut off there.
    playNotes(out, VOICE_CHIP, notes, 0.6f, rng);
    playNotes(out, VOICE_BELL, notes, 0.3f, rng);
    return withRoom(out, 0.15f, 0.3f);
}

CSamples extraLifeJingle()
{
    CRandom rng(1501);
    CSamples out;
    playNotes(out, VOICE_CHIP, {{0.0f, 0.06f, "C6", 0.9f}, {0.08f, 0.06f, "E6", 0.9f}, {0.16f, 0.06f, "G6", 0.9f},
                                {0.24f, 0.1f, "C7", 1.0f}, {0.38f, 0.06f, "A6", 0.9f}, {0.46f, 0.06f, "B6", 0.9f},
                                {0.54f, 0.3f, "C7", 1.0f}}, 0.55f, rng);
    // Adds a third and a fifth under the final C7, starting with it at 0.54 s.
    playNotes(out, VOICE_CHIP, {{0.54f, 0.3f, "G6", 0.7f}, {0.54f, 0.3f, "E6", 0.7f}}, 0.3f, rng);
    playNotes(out, VOICE_BASS, {{0.0f, 0.2f, "C3", 0.8f}, {0.24f, 0.12f, "G3", 0.8f}, {0.54f, 0.3f, "C3", 0.9f}},
              0.4f, rng);
    return withRoom(out, 0.2f, 1.0f);
}

CSamples bonusDing()
{
    CRandom rng(1601);
    CSamples out;
    playNotes(out, VOICE_BELL, {{0.0f, 0.04f, "D6", 0.8f}, {0.045f, 0.3f, "A6", 1.0f}}, 0.6f, rng);
    playNotes(out, VOICE_CHIP, {{0.0f, 0.04f, "D6", 0.6f}, {0.045f, 0.12f, "A6", 0.7f}}, 0.25f, rng);
    return withRoom(out, 0.2f, 0.5f);
}

CSamples victorySting()
{
    CRandom rng(1701);
    CSamples out;
    // The harmony goes B flat, C, F: the fourth, fifth and home chords of F major. The bass roots
    // and the drums below use the same starts, 0, 0.22 and 0.45 s, so all of them must move
    // together.
    playNotes(out, VOICE_BRASS, {{0.0f, 0.18f, "Bb4", 0.9f}, {0.0f, 0.18f, "D5", 0.9f}, {0.0f, 0.18f, "F5", 0.9f},
                                 {0.22f, 0.18f, "C5", 0.9f}, {0.22f, 0.18f, "E5", 0.9f}, {0.22f, 0.18f, "G5", 0.9f}},
              0.3f, rng);
    playNotes(out, VOICE_BRASS, {{0.45f, 1.05f, "F4", 1.0f}, {0.45f, 1.05f, "A4", 1.0f},
                                 {0.45f, 1.05f, "C5", 1.0f}, {0.45f, 1.05f, "F5", 1.0f}}, 0.3f, rng);
    playNotes(out, VOICE_BELL, {{0.5f, 0.1f, "F6", 0.7f}, {0.6f, 0.1f, "A6", 0.7f}, {0.7f, 0.3f, "C7", 0.8f}},
              0.2f, rng);
    playNotes(out, VOICE_BASS, {{0.0f, 0.18f, "Bb2", 0.9f}, {0.22f, 0.18f, "C3", 0.9f}, {0.45f, 1.0f, "F2", 1.0f}},
              0.45f, rng);
    hit(out, DRUM_TOM_LOW, 0.0f, 0.5f, rng);
    hit(out, DRUM_TOM_LOW, 0.22f, 0.5f, rng);
    hit(out, DRUM_KICK, 0.45f, 0.6f, rng);
    hit(out, DRUM_CRASH, 0.45f, 0.15f, rng);
    return withRoom(out, 0.35f, 2.0f);
}

CSamples logoJingle()
{
    CRandom rng(1801);
    CStateFilter air;
    // The swell becomes the buffer that the notes are mixed into, so it has to come first. It also
    // takes one random value per sample, so changing its length alters the start phases of all the
    // notes.
    CSamples out = render(1.0f, [&](float t) {
        // A rising swell of air leads into the logo's hit.
        air.tune(expGlide(t, 0.9f, 300.0f, 5000.0f), 1.5);
        air.process(rng.bipolar());
        return air.band * smoothBump(t, 0.0f, 0.85f, 1.0f) * 0.5f + air.band * 0.05f;
    });
    playNotes(out, VOICE_BELL, {{0.0f, 0.1f, "D5", 0.7f}, {0.12f, 0.1f, "A5", 0.75f}, {0.24f, 0.1f, "D6", 0.8f},
                                {0.36f, 0.1f, "E6", 0.85f}, {0.48f, 0.1f, "F#6", 0.9f}, {0.6f, 0.2f, "A6", 1.0f}},
              0.3f, rng);
    // Moves only the layers that use it. The swell's 0.9 s glide, the opening bell run and the
    // late echoes at 1.3, 1.6 and 1.9 s are absolute times and need changing by hand.
    const float impact = 0.9f;
    // The pad takes 0.3 s to rise, so the kick, bass and bells mark the impact and the chord
    // swells in behind them.
    playNotes(out, VOICE_PAD, {{impact, 2.2f, "D4", 1.0f}, {impact, 2.2f, "F#4", 1.0f},
                               {impact, 2.2f, "A4", 1.0f}, {impact, 2.2f, "E5", 1.0f}}, 0.35f, rng);
    playNotes(out, VOICE_BASS, {{impact, 1.6f, "D2", 1.0f}}, 0.5f, rng);
    playNotes(out, VOICE_BELL, {{impact, 0.5f, "D6", 1.0f}, {impact, 0.5f, "A6", 0.9f},
                                {1.3f, 0.2f, "F#6", 0.6f}, {1.6f, 0.2f, "A6", 0.55f}, {1.9f, 0.3f, "D7", 0.5f}},
              0.25f, rng);
    hit(out, DRUM_KICK, impact, 0.8f, rng);
    hit(out, DRUM_CRASH, impact, 0.15f, rng);
    return withRoom(out, 0.45f, 4.5f);
}
