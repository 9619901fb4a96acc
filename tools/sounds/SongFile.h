#pragma once
// Music tracks are written as text (data/sounds/*.song): a tempo, the
// instruments, step patterns (16 steps a bar), sections with their chords
// and the patterns they play, and the order of the sections. The whole song
// is one loop.
//
//   tempo 138
//   delay 3 0.35                 # echo every 3 steps, feedback
//   instrument bass bass gain 0.5 root A1
//   pattern drive bass 1         # name, instrument, bars
//   steps 1 - 1 - 8 - 1 - 1 - 1 - 8 - 5 -
//   end
//   pattern beat drums 1
//   kick X...x...x...x...
//   end
//   section verse 8
//   chords Am F C G
//   play drive
//   play beat to 7
//   end
//   song verse verse
//
// Step tokens: a note (A4, C#5, Bb3), a chord degree (1 3 5 7 8 10 12 14 15),
// semitones from the chord root (+3, -2), "x" for the whole chord, "-" holds
// the note before, "." rests. A trailing "!" accents. Drum lines use one
// character a step: X accent, x hit, o ghost, "." rest. A word starting
// with "#" begins a comment.

#include "tools/sounds/Instruments.h"

#include <map>
#include <string>
#include <vector>

constexpr int STEPS_PER_BAR = 16;

struct CInstrumentSetup {
    std::string name;
    bool drums = false;
    VoicePreset voice = VOICE_LEAD;
    float gain = 1.0f;
    float reverb = 0.0f;   // send to the room
    float delay = 0.0f;    // send to the echo
    int rootLow = 45;      // chord roots sit in [rootLow, rootLow + 12)
};

struct CDrumLine {
    DrumPiece piece;
    std::string hits;      // one character a step
};

struct CPattern {
    std::string name;
    int instrument = 0;    // index into CSong::instruments
    int bars = 1;
    std::vector<std::string> steps;     // pitched instruments
    std::vector<CDrumLine> drumLines;   // drum kits
};

struct CPlay {
    std::string pattern;
    int fromBar = 0;
    int toBar = -1;        // exclusive; -1 means the section's end
};

struct CSection {
    std::string name;
    int bars = 1;
    std::vector<std::string> chords;   // evenly spread over the section
    std::vector<CPlay> plays;
};

struct CSong {
    float tempo = 120.0f;
    int delaySteps = 3;
    float delayFeedback = 0.35f;
    std::vector<CInstrumentSetup> instruments;
    std::map<std::string, CPattern> patterns;
    std::map<std::string, CSection> sections;
    std::vector<std::string> order;
};

// A chord symbol: root pitch class (C = 0) and intervals from the root.
struct CChord {
    int root = 0;
    std::vector<int> intervals;
};

bool parseChord(const std::string& symbol, CChord* chord);
bool parseNoteName(const std::string& text, int* midiNote);

// Parses and checks a whole song; on failure `error` says where and why.
bool parseSong(const std::string& text, CSong* song, std::string* error);
