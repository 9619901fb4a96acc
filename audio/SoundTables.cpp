/*
 * Owns the effect and music objects in two global tables and plays them by number. Numbers pass
 * through effect or musicTrack, which turn one outside its table into null, and the callers ignore
 * null. Music moves on in two steps when a track is playing: nextMusicTrack first starts a fading
 * activity, and a later call with the track silent picks the next one.
 */
#include "audio/SoundTables.h"
#include "app/Activity.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "audio/Sound.h"

CSound* gEffectTable[EFFECT_SLOTS] = {};
CSound* gMusicTable[MUSIC_SLOTS] = {};
int gMusicCount = 0;
int gCurrentTrack = -1;
int gEffectsVolume = 100;
int gMusicVolume = 90;

namespace {

// The in-game effects: each slot and its file.
const struct {
    int slot;
    const char* file;
} EFFECT_FILES[] = {
    {EFFECT_EXPLOSION_1, "ex1.oo"},
    {EFFECT_EXPLOSION_2, "ex2.oo"},
    {EFFECT_BOSS_EXPLOSION_1, "b_ex.oo"},
    {EFFECT_BOSS_EXPLOSION_2, "b_ex2.oo"},
    {EFFECT_FALL_1, "fall1.oo"},
    {EFFECT_FALL_2, "fall2.oo"},
    {EFFECT_CONCRETE_1, "concrete1.oo"},
    {EFFECT_CONCRETE_2, "concrete2.oo"},
    {EFFECT_FLYBY, "flyby.oo"},
    {EFFECT_ENGINE, "engine.oo"},
    {EFFECT_HERO_LASER_1, "hero_laser1.oo"},
    {EFFECT_HERO_LASER_2, "hero_laser2.oo"},
    {EFFECT_ENEMY_LASER_1, "enemy_laser1.oo"},
    {EFFECT_ENEMY_LASER_2, "enemy_laser2.oo"},
    {EFFECT_ROBOT_VOICE_1 + 0, "robot1.oo"},
    {EFFECT_ROBOT_VOICE_1 + 1, "robot2.oo"},
    {EFFECT_ROBOT_VOICE_1 + 2, "robot3.oo"},
    {EFFECT_ROBOT_VOICE_1 + 3, "robot4.oo"},
    {EFFECT_ROBOT_VOICE_1 + 4, "robot5.oo"},
    {EFFECT_ROBOT_VOICE_1 + 5, "robot6.oo"},
    {EFFECT_ROBOT_VOICE_1 + 6, "robot7.oo"},
    {EFFECT_LASER_HIT_1, "laser_hit1.oo"},
    {EFFECT_LASER_HIT_2, "laser_hit2.oo"},
    {EFFECT_ROBOT_DAMAGE_1, "robot_damage1.oo"},
    {EFFECT_ROBOT_DAMAGE_2, "robot_damage2.oo"},
    {EFFECT_AWARD_1, "a1.oo"},
    {EFFECT_AWARD_2, "a2.oo"},
    {EFFECT_POWERUP, "powerup.oo"},
    {EFFECT_EXTRA_LIFE, "extra_life.oo"},
    {EFFECT_POWER_LASER, "power_laser.oo"},
    {EFFECT_SHIELD_ON, "shield_on.oo"},
    {EFFECT_SHIELD_OFF, "shield_off.oo"},
    {EFFECT_SHOCK_1, "shock1.oo"},
    {EFFECT_SHOCK_2, "shock2.oo"},
    {EFFECT_MISSILE, "missile.oo"},
    {EFFECT_BONUS, "bonus.oo"},
    {EFFECT_ELECTRIC, "electric.oo"},
    {EFFECT_ATTACHING, "attaching.oo"},
    {EFFECT_BOSS_ENGINE_BUSTED, "boss_engine_busted.oo"},
    {EFFECT_BOSS_SOUND_1, "boss_snd1.oo"},
    {EFFECT_BOSS_SOUND_2, "boss_snd2.oo"},
    {EFFECT_HUGE_FLYBY, "huge_flyby.oo"},
    {EFFECT_AREA_COMPLETED, "area_completed.oo"},
    {EFFECT_HERO_ENGINE_PASS, "heroenginepass.oo"},
    {EFFECT_CHARGE, "charge.oo"},
    {EFFECT_SWORD, "sword.oo"},
    {EFFECT_HARD_METAL_HIT, "hard_metal_hit.oo"},
    {EFFECT_LIFT_CAMERA, "liftcamera.oo"},
};

// Callers compute effect numbers; anything outside the table is no sound.
CSound* effect(int number)
{
    return number >= 0 && number < EFFECT_SLOTS ? gEffectTable[number] : nullptr;
}

CSound* musicTrack(int index)
{
    return index >= 0 && index < MUSIC_SLOTS ? gMusicTable[index] : nullptr;
}

// Takes the slot itself by reference, so the table never keeps a pointer to a deleted sound and an
// empty slot can be passed again.
void deleteSound(CSound*& sound)
{
    if (!sound)
        return;
    if (sound->isPlaying())
        sound->stop();
    delete sound;
    sound = nullptr;
}

} // namespace

void loadEffects()
{
    // Slot 0 may hold a phase's jingle, which is stopped and replaced here by the first explosion.
    // Without an audio output each slot still gets an object, whose calls do nothing.
    for (const auto& entry : EFFECT_FILES) {
        deleteSound(gEffectTable[entry.slot]);
        gEffectTable[entry.slot] = new CSound(entry.file);
    }
}

void releaseEffects()
{
    for (CSound*& sound : gEffectTable)
        deleteSound(sound);
}

// loadEffects sets no volume, so newly made effects keep the library's default until a call such
// as this one.
void applyVolumes()
{
    for (CSound* track : gMusicTable)
        if (track)
            track->setVolume(gMusicVolume);
    for (CSound* sound : gEffectTable)
        if (sound)
            sound->setVolume(gEffectsVolume);
}

void playEffect(int number, bool repeat)
{
    CSound* sound = effect(number);
    if (!sound)
        return;
    // Stopping rewinds the stream; play alone would let a sounding effect run on.
    sound->stop();
    sound->play(repeat);
}

void playEffectIfIdle(int number, bool repeat)
{
    // A playing effect keeps its position but still takes the new repeat setting, because play
    // sets that before it checks the status.
    if (CSound* sound = effect(number))
        sound->play(repeat);
}

void stopEffect(int number)
{
    CSound* sound = effect(number);
    // A paused effect does not count as playing, so it keeps its position.
    if (sound && sound->isPlaying())
        sound->stop();
}

CSound* currentMusicTrack()
{
    return musicTrack(gCurrentTrack);
}

void nextMusicTrack(bool repeat)
{
    CSound* playing = musicTrack(gCurrentTrack);
    if (playing && playing->isPlaying()) {
        // The fade ends by calling here again.
        startActivity(ACT_MUSIC_NEXT, -1, 0);
        return;
    }
    if (!isBossLevel(gLevel)) {
        gCurrentTrack += 1;
        // With three level tracks the index runs 0, 1, 2, 0. After the boss track at index 3 the
        // sum is 4, which also wraps to 0, and the starting value of -1 leads to 0.
        if (gCurrentTrack > gMusicCount - 1)
            gCurrentTrack = 0;
    } else {
        gCurrentTrack = gMusicCount;
    }
    CSound* track = musicTrack(gCurrentTrack);
    if (!track)
        return;
    // Set afresh at each start, so the level at which the track was last left does not carry over.
    track->setVolume(gMusicVolume);
    track->play(repeat);
}

// Only starts the fade: the track is still playing when this returns.
void fadeOutAndStopMusic()
{
    CSound* track = musicTrack(gCurrentTrack);
    if (track && track->isPlaying())
        startActivity(ACT_MUSIC_STOP, -1, 0);
}

void shutdownAudio()
{
    releaseEffects();
    for (CSound*& track : gMusicTable)
        deleteSound(track);
    // currentMusicTrack then returns null.
    gCurrentTrack = -1;
    releaseAudioDevice();
}
