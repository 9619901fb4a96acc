#pragma once
// Sound effects by number and music tracks in rotation. The effects are
// remade at every phase change; the music tracks are made once by world
// set-up (level tracks in slots 0 to gMusicCount - 1, the boss track after
// them) and kept to shutdown.

class CSound;

constexpr int EFFECT_SLOTS = 60;
constexpr int MUSIC_SLOTS = 10;

// The effect slots, named after their files (EFFECT_FILES pairs each name
// with its file). Slots 6 to 8 and 51 on stay empty.
enum EffectSlot {
    EFFECT_EXPLOSION_1 = 0,
    EFFECT_EXPLOSION_2 = 1,
    EFFECT_BOSS_EXPLOSION_1 = 2,
    EFFECT_BOSS_EXPLOSION_2 = 3,
    EFFECT_FALL_1 = 4,
    EFFECT_FALL_2 = 5,
    EFFECT_CONCRETE_1 = 9,
    EFFECT_CONCRETE_2 = 10,
    EFFECT_FLYBY = 11,
    EFFECT_ENGINE = 12,
    EFFECT_HERO_LASER_1 = 13,
    EFFECT_HERO_LASER_2 = 14,
    EFFECT_ENEMY_LASER_1 = 15,
    EFFECT_ENEMY_LASER_2 = 16,
    EFFECT_ROBOT_VOICE_1 = 17, // the first of ROBOT_VOICES slots in a row
    EFFECT_LASER_HIT_1 = 24,
    EFFECT_LASER_HIT_2 = 25,
    EFFECT_ROBOT_DAMAGE_1 = 26,
    EFFECT_ROBOT_DAMAGE_2 = 27,
    EFFECT_AWARD_1 = 28,
    EFFECT_AWARD_2 = 29,
    EFFECT_POWERUP = 30,
    EFFECT_EXTRA_LIFE = 31,
    EFFECT_POWER_LASER = 32,
    EFFECT_SHIELD_ON = 33,
    EFFECT_SHIELD_OFF = 34,
    EFFECT_SHOCK_1 = 35,
    EFFECT_SHOCK_2 = 36,
    EFFECT_MISSILE = 37,
    EFFECT_BONUS = 38,
    EFFECT_ELECTRIC = 39,
    EFFECT_ATTACHING = 40,
    EFFECT_BOSS_ENGINE_BUSTED = 41,
    EFFECT_BOSS_SOUND_1 = 42,
    EFFECT_BOSS_SOUND_2 = 43,
    EFFECT_HUGE_FLYBY = 44,
    EFFECT_AREA_COMPLETED = 45,
    EFFECT_HERO_ENGINE_PASS = 46,
    EFFECT_CHARGE = 47,
    EFFECT_SWORD = 48,
    EFFECT_HARD_METAL_HIT = 49,
    EFFECT_LIFT_CAMERA = 50,
    // Outside a level slot 0 holds the phase's own jingle instead.
    EFFECT_JINGLE = 0,
};

// The robots' voices, each in a slot of its own from EFFECT_ROBOT_VOICE_1.
constexpr int ROBOT_VOICES = 7;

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
void playEffectIfIdle(int number, bool repeat = false); // a playing effect goes on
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
