#pragma once
// The synthesised instruments: pitched voices (subtractive and FM) and a
// drum kit. Music tracks and the tonal effects (fanfares, chimes, the logo
// jingle) both play them.

#include "tools/sounds/Dsp.h"

#include <string>

enum VoicePreset {
    VOICE_BASS,        // saw and sub through a plucked low-pass
    VOICE_HEAVY_BASS,  // resonant, overdriven bass for the boss
    VOICE_LEAD,        // two detuned saws with delayed vibrato
    VOICE_SOFT_LEAD,   // hollow pulse lead
    VOICE_PLUCK,       // short bright pluck for arpeggios
    VOICE_PAD,         // slow, wide saw pad
    VOICE_STAB,        // short brassy chord stab
    VOICE_BRASS,       // sustained brass for fanfares
    VOICE_BELL,        // FM bell
    VOICE_CHIP         // square-wave game chime
};

enum DrumPiece {
    DRUM_KICK,
    DRUM_SNARE,
    DRUM_CLAP,
    DRUM_HAT,
    DRUM_OPEN_HAT,
    DRUM_CRASH,
    DRUM_TOM_HIGH,
    DRUM_TOM_MID,
    DRUM_TOM_LOW
};

bool voicePresetByName(const std::string& name, VoicePreset* preset);
bool drumPieceByName(const std::string& name, DrumPiece* piece);

// One note: held for `heldSeconds`, then its release tail. `velocity` 0..1.
CSamples renderVoice(VoicePreset preset, float hz, float heldSeconds, float velocity, CRandom& rng);

// One drum hit with its natural decay.
CSamples renderDrum(DrumPiece piece, float velocity, CRandom& rng);
