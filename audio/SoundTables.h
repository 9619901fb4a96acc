#pragma once
// Sound effects by number and music tracks in rotation. The effects are
// remade at every phase change; the music tracks are made once by world
// set-up (level tracks in slots 0 to gMusicCount - 1, the boss track after
// them) and kept to shutdown.

class CSound;

constexpr int EFFECT_SLOTS = 60;
constexpr int MUSIC_SLOTS = 10;

extern CSound* gEffectTable[EFFECT_SLOTS]; // null: not loaded
extern CSound* gMusicTable[MUSIC_SLOTS];
extern int gMusicCount;   // level tracks; the boss track is not counted
extern int gCurrentTrack; // track last started, -1 when none
extern int gEffectsVolume; // percent
extern int gMusicVolume;   // percent

// The 48 in-game effects into their slots.
void loadEffects();
// Stops, deletes and empties every effect slot.
void releaseEffects();
void applyVolumes();

// Numbers outside the table and empty slots are ignored.
void playEffect(int number, bool repeat = false); // restarts a playing effect
void stopEffect(int number);

// The track last started; null when there is none.
CSound* currentMusicTrack();

// Fades the playing track out first, or starts the next track: the level
// tracks in turn, the boss track on every tenth level.
void nextMusicTrack(bool repeat);
void fadeOutAndStopMusic();

// Stops and deletes every effect and music track, then drops the audio
// device. Runs after the frame loop and before the sound-file cache goes,
// whose bytes the streams are reading.
void shutdownAudio();
