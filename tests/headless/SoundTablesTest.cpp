/*
 * Drives the effect and music tables through the real sound library on a machine whose sound card
 * is kept out of it. Each test runs in a process of its own, with a scratch base folder, an OpenAL
 * configuration named by ALSOFT_CONF and a few generated tones in res/. The order matters: the
 * configuration is written first, then openAudioDevice() is called, then the tables are filled and
 * played. What sounds is read back by asking the slots themselves. The tables, the device and the
 * resource cache are globals, so TearDown() shuts the audio down before it deletes the cache.
 */
#include "app/Application.h"
#include "app/LevelState.h"
#include "audio/AudioDevice.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "resources/ResourceCache.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace TestSupport;

namespace {

// The machine's sound card is out of the picture: the only output the
// sound library may use is one that does not exist, which it complains
// about on standard error.
class SoundTablesTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The base set-up runs even for a test that is then skipped. GTEST_SKIP returns from this
        // method, so in that case none of the globals below are touched.
        HeadlessTest::SetUp();
        // Each test gives the sound library a configuration of its own.
        if (!runsInOwnProcess())
            GTEST_SKIP() << "ran alone in a process of its own";
        // File names are appended to gBaseDir with no slash between, so the scratch path must end
        // with its separator.
        gBaseDir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(gBaseDir + "res");
        writeFileBytes(gBaseDir + "openal.conf",
                       "[general]\ndrivers = alsa\n[alsa]\ndevice = zelqar-no-such-card\n");
        ::setenv("ALSOFT_CONF", (gBaseDir + "openal.conf").c_str(), 1);
        // These are the only sound files at the start. The other names the tables ask for have no
        // file unless a test writes one.
        for (const char* name : {"ex1.oo", "m3.oo", "boss.oo"})
            writeScrambledFile(gBaseDir + "res/" + name, sineWave(0.2, 440, 8000));
        gResourceCache = new CResourceCache();
    }

    void TearDown() override
    {
        // A skip in SetUp() still leads here, but then neither the audio nor the cache was set up
        // by this test.
        if (IsSkipped())
            return;
        // Sounds are released while the cache still exists. A test may already have called
        // shutdownAudio() itself, so a second call has to do no harm.
        shutdownAudio();
        delete gResourceCache;
        gResourceCache = nullptr;
    }

    // Sound goes to a wave file instead of the missing card.
    static void recordToWaveFile()
    {
        // ALSOFT_CONF already names this path, so replacing the file's content is enough, provided
        // it happens before openAudioDevice().
        writeFileBytes(gBaseDir + "openal.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + gBaseDir
                                                   + "heard.wav\n");
    }
};

// Gives the numbers of all sounding slots in rising order, not just whether one asked for sounds,
// so that a test also notices a neighbour playing by mistake. Unused slots are null and are passed
// over before isPlaying() is called.
std::vector<int> playingEffects()
{
    std::vector<int> numbers;
    for (int i = 0; i < EFFECT_SLOTS; ++i)
        if (gEffectTable[i] && gEffectTable[i]->isPlaying())
            numbers.push_back(i);
    return numbers;
}

} // namespace

TEST_F(SoundTablesTest, WithoutAnOutputEverySoundIsSilentAndHarmless)
{
    LogCapture log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(openAudioDevice());
    // Both sounds are made after the device has failed to open, one with a file on disk and one
    // without. From here on they must behave alike.
    CSound present("ex1.oo");
    CSound missing("nothing.oo");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // One line for the device and one line in total: neither making a sound without a device nor
    // naming a file that is not there adds another.
    EXPECT_EQ(log.count("Failed to initialize sound, AudiereDevice creation failed."), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(gBaseDir + "res/nothing.oo"));

    for (CSound* sound : {&present, &missing}) {
        sound->play(true);
        EXPECT_FALSE(sound->isPlaying());
        sound->pause();
        sound->resume();
        sound->setVolume(90);
        // The 90 just set is not kept: without an output there is a volume of 0 to report.
        EXPECT_EQ(sound->getVolume(), 0);
        sound->stop();
    }
}

// Heard through the wave writer: a number outside the table, or of an unused
// slot, sounds no effect, not even a neighbour's.
TEST_F(SoundTablesTest, EffectTableHoldsTheInGameEffectsAndIgnoresOtherNumbers)
{
    recordToWaveFile();
    const struct {
        int number;
        // The four slots are the edges of the used ranges: 0 and 5 enclose the first, 9 and 50 the
        // second, with the gap 6 to 8 between them.
        const char* file;
    } audible[] = {{0, "ex1.oo"}, {5, "fall2.oo"}, {9, "concrete1.oo"}, {50, "liftcamera.oo"}};
    for (const auto& a : audible)
        writeScrambledFile(gBaseDir + "res/" + a.file, sineWave(0.5, 440, 8000));
    ASSERT_TRUE(openAudioDevice());
    // Releasing a table that was not loaded yet must be harmless, as must releasing it twice at
    // the end.
    releaseEffects();
    loadEffects();
    int filled = 0;
    for (int i = 0; i < EFFECT_SLOTS; ++i) {
        // Used are 0 to 5, which is 6 slots, and 9 to 50, which is 42, together the 48 expected
        // below. A slot gets its sound object even when its file is missing, as most are here.
        bool unused = (i >= 6 && i <= 8) || i > 50;
        EXPECT_EQ(gEffectTable[i] == nullptr, unused) << "slot " << i;
        filled += gEffectTable[i] != nullptr;
    }
    EXPECT_EQ(filled, 48);
    applyVolumes();
    for (const auto& a : audible) {
        playEffect(a.number);
        EXPECT_EQ(playingEffects(), std::vector<int>{a.number});
        stopEffect(a.number);
        EXPECT_TRUE(playingEffects().empty()) << a.number;
    }
    // Covers numbers below the table, the gap, the first number after the last effect, the table's
    // last index, and indices past its end, where a missing range check would read foreign memory.
    for (int number : {-5, -1, 6, 7, 8, 51, EFFECT_SLOTS - 1, EFFECT_SLOTS, EFFECT_SLOTS + 4, 1000}) {
        playEffect(number, true);
        EXPECT_TRUE(playingEffects().empty()) << number;
        stopEffect(number);
    }
    releaseEffects();
    // The pointers have to be reset, or the second release would delete the same sounds again.
    for (CSound* sound : gEffectTable)
        EXPECT_EQ(sound, nullptr);
    releaseEffects();
}

// Each name is its slot's number, and that slot sounds the name's file:
// with only that file on disk, playing the name sounds that slot alone.
TEST_F(SoundTablesTest, EveryNamedSlotHoldsItsOwnFile)
{
    // The number is written out beside the name, so that renumbering a name fails here. The robot
    // voices are consecutive: 17 + ROBOT_VOICES - 1 must be 23, which holds for 7 voices.
    // EFFECT_JINGLE shares slot 0 with the first explosion.
    const struct {
        int name;
        int number;
        const char* file;
    } slots[] = {
        {EFFECT_EXPLOSION_1, 0, "ex1.oo"},
        {EFFECT_EXPLOSION_2, 1, "ex2.oo"},
        {EFFECT_BOSS_EXPLOSION_1, 2, "b_ex.oo"},
        {EFFECT_BOSS_EXPLOSION_2, 3, "b_ex2.oo"},
        {EFFECT_FALL_1, 4, "fall1.oo"},
        {EFFECT_FALL_2, 5, "fall2.oo"},
        {EFFECT_CONCRETE_1, 9, "concrete1.oo"},
        {EFFECT_CONCRETE_2, 10, "concrete2.oo"},
        {EFFECT_FLYBY, 11, "flyby.oo"},
        {EFFECT_ENGINE, 12, "engine.oo"},
        {EFFECT_HERO_LASER_1, 13, "hero_laser1.oo"},
        {EFFECT_HERO_LASER_2, 14, "hero_laser2.oo"},
        {EFFECT_ENEMY_LASER_1, 15, "enemy_laser1.oo"},
        {EFFECT_ENEMY_LASER_2, 16, "enemy_laser2.oo"},
        {EFFECT_ROBOT_VOICE_1, 17, "robot1.oo"},
        {EFFECT_ROBOT_VOICE_1 + 1, 18, "robot2.oo"},
        {EFFECT_ROBOT_VOICE_1 + 2, 19, "robot3.oo"},
        {EFFECT_ROBOT_VOICE_1 + 3, 20, "robot4.oo"},
        {EFFECT_ROBOT_VOICE_1 + 4, 21, "robot5.oo"},
        {EFFECT_ROBOT_VOICE_1 + 5, 22, "robot6.oo"},
        {EFFECT_ROBOT_VOICE_1 + ROBOT_VOICES - 1, 23, "robot7.oo"},
        {EFFECT_LASER_HIT_1, 24, "laser_hit1.oo"},
        {EFFECT_LASER_HIT_2, 25, "laser_hit2.oo"},
        {EFFECT_ROBOT_DAMAGE_1, 26, "robot_damage1.oo"},
        {EFFECT_ROBOT_DAMAGE_2, 27, "robot_damage2.oo"},
        {EFFECT_AWARD_1, 28, "a1.oo"},
        {EFFECT_AWARD_2, 29, "a2.oo"},
        {EFFECT_POWERUP, 30, "powerup.oo"},
        {EFFECT_EXTRA_LIFE, 31, "extra_life.oo"},
        {EFFECT_POWER_LASER, 32, "power_laser.oo"},
        {EFFECT_SHIELD_ON, 33, "shield_on.oo"},
        {EFFECT_SHIELD_OFF, 34, "shield_off.oo"},
        {EFFECT_SHOCK_1, 35, "shock1.oo"},
        {EFFECT_SHOCK_2, 36, "shock2.oo"},
        {EFFECT_MISSILE, 37, "missile.oo"},
        {EFFECT_BONUS, 38, "bonus.oo"},
        {EFFECT_ELECTRIC, 39, "electric.oo"},
        {EFFECT_ATTACHING, 40, "attaching.oo"},
        {EFFECT_BOSS_ENGINE_BUSTED, 41, "boss_engine_busted.oo"},
        {EFFECT_BOSS_SOUND_1, 42, "boss_snd1.oo"},
        {EFFECT_BOSS_SOUND_2, 43, "boss_snd2.oo"},
        {EFFECT_HUGE_FLYBY, 44, "huge_flyby.oo"},
        {EFFECT_AREA_COMPLETED, 45, "area_completed.oo"},
        {EFFECT_HERO_ENGINE_PASS, 46, "heroenginepass.oo"},
        {EFFECT_CHARGE, 47, "charge.oo"},
        {EFFECT_SWORD, 48, "sword.oo"},
        {EFFECT_HARD_METAL_HIT, 49, "hard_metal_hit.oo"},
        {EFFECT_LIFT_CAMERA, 50, "liftcamera.oo"},
        {EFFECT_JINGLE, 0, "ex1.oo"},
    };
    recordToWaveFile();
    ASSERT_TRUE(openAudioDevice());
    for (const auto& slot : slots) {
        EXPECT_EQ(slot.name, slot.number) << slot.file;
        // A fresh cache and folder: the cache keeps what it once found missing.
        releaseEffects();
        delete gResourceCache;
        gResourceCache = new CResourceCache();
        std::filesystem::remove_all(gBaseDir + "res");
        std::filesystem::create_directories(gBaseDir + "res");
        writeScrambledFile(gBaseDir + "res/" + slot.file, sineWave(0.2, 440, 8000));
        loadEffects();
        playEffect(slot.name);
        // If the slot had been given another file, that file would be missing and the list would
        // be empty.
        EXPECT_EQ(playingEffects(), std::vector<int>{slot.number}) << slot.file;
    }
}

TEST_F(SoundTablesTest, LevelTracksRotateAndBossLevelsPlayTheBossTrack)
{
    // The result is not checked: the configured card does not exist, and the choice of track has
    // to work without an output.
    openAudioDevice();
    gMusicTable[0] = new CSound("m3.oo");
    gMusicTable[1] = new CSound("m2.oo");
    gMusicTable[2] = new CSound("m1.oo");
    // gMusicCount counts the level tracks only. The boss track stands just past them, at index 3.
    gMusicCount = 3;
    gMusicTable[gMusicCount] = new CSound("boss.oo");
    gCurrentTrack = -1;
    struct Step {
        int level;
        int track;
    };
    // The track advances from the one played before and is not worked out from the level: level 9
    // follows track 0 and so gets 1, although (9 - 1) % 3 would be 2. Levels 10 and 20 take the
    // boss track, and the level after each starts again at 0.
    const Step steps[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {9, 1}, {10, 3}, {11, 0}, {20, 3}, {21, 0}};
    for (const Step& step : steps) {
        // nextMusicTrack() is not handed the level, so the global has to be set first.
        gLevel = step.level;
        nextMusicTrack(true);
        EXPECT_EQ(gCurrentTrack, step.track) << "level " << step.level;
    }
    fadeOutAndStopMusic();

    shutdownAudio();
    EXPECT_EQ(gCurrentTrack, -1);
    for (CSound* track : gMusicTable)
        EXPECT_EQ(track, nullptr);
    EXPECT_EQ(gAudioDevice, nullptr);
}
