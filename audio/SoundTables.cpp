#include "audio/SoundTables.h"
#include "app/Activity.h"
#include "app/LevelState.h"
#include "audio/Sound.h"

CSound* gEffectTable[EFFECT_SLOTS] = {};
CSound* gMusicTable[MUSIC_SLOTS] = {};
int gMusicCount = 0;
int gCurrentTrack = -1;
int gEffectsVolume = 100;
int gMusicVolume = 90;

namespace {

// The in-game effect files by effect number; null slots stay empty.
const char* const EFFECT_FILES[EFFECT_SLOTS] = {
    "ex1.oo", "ex2.oo", "b_ex.oo", "b_ex2.oo", "fall1.oo", "fall2.oo",
    nullptr, nullptr, nullptr,
    "concrete1.oo", "concrete2.oo", "flyby.oo", "engine.oo",
    "hero_laser1.oo", "hero_laser2.oo", "enemy_laser1.oo", "enemy_laser2.oo",
    "robot1.oo", "robot2.oo", "robot3.oo", "robot4.oo", "robot5.oo", "robot6.oo", "robot7.oo",
    "laser_hit1.oo", "laser_hit2.oo", "robot_damage1.oo", "robot_damage2.oo",
    "a1.oo", "a2.oo", "powerup.oo", "extra_life.oo", "power_laser.oo",
    "shield_on.oo", "shield_off.oo", "shock1.oo", "shock2.oo", "missile.oo", "bonus.oo",
    "electric.oo", "attaching.oo", "boss_engine_busted.oo", "boss_snd1.oo", "boss_snd2.oo",
    "huge_flyby.oo", "area_completed.oo", "heroenginepass.oo", "charge.oo", "sword.oo",
    "hard_metal_hit.oo", "liftcamera.oo",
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
    for (int i = 0; i < EFFECT_SLOTS; ++i) {
        if (!EFFECT_FILES[i])
            continue;
        deleteSound(gEffectTable[i]);
        gEffectTable[i] = new CSound(EFFECT_FILES[i]);
    }
}

void releaseEffects()
{
    for (CSound*& sound : gEffectTable)
        deleteSound(sound);
}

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
    sound->stop();
    sound->play(repeat);
}

void stopEffect(int number)
{
    CSound* sound = effect(number);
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
    if (gLevel % 10 != 0) {
        gCurrentTrack += 1;
        if (gCurrentTrack > gMusicCount - 1)
            gCurrentTrack = 0;
    } else {
        gCurrentTrack = gMusicCount;
    }
    CSound* track = musicTrack(gCurrentTrack);
    if (!track)
        return;
    track->setVolume(gMusicVolume);
    track->play(repeat);
}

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
    gCurrentTrack = -1;
    releaseAudioDevice();
}
