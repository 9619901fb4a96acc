#include "app/Application.h"
#include "app/LevelState.h"
#include "audio/AudioDevice.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "resources/ResourceCache.h"
#include "tests/support/HeadlessOgre.h"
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
        HeadlessTest::SetUp();
        gBaseDir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(gBaseDir + "res");
        writeFileBytes(gBaseDir + "openal.conf",
                       "[general]\ndrivers = alsa\n[alsa]\ndevice = zelqar-no-such-card\n");
        ::setenv("ALSOFT_CONF", (gBaseDir + "openal.conf").c_str(), 1);
        for (const char* name : {"ex1.oo", "m3.oo", "boss.oo"})
            writeScrambledFile(gBaseDir + "res/" + name, sineWave(0.2, 440, 8000));
        gResourceCache = new CResourceCache();
    }

    void TearDown() override
    {
        shutdownAudio();
        delete gResourceCache;
        gResourceCache = nullptr;
    }
};

} // namespace

TEST_F(SoundTablesTest, WithoutAnOutputEverySoundIsSilentAndHarmless)
{
    LogCapture log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(openAudioDevice());
    CSound present("ex1.oo");
    CSound missing("nothing.oo");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.count("Failed to initialize sound, AudiereDevice creation failed."), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(gBaseDir + "res/nothing.oo"));

    for (CSound* sound : {&present, &missing}) {
        sound->play(true);
        EXPECT_FALSE(sound->isPlaying());
        sound->pause();
        sound->resume();
        sound->setVolume(90);
        EXPECT_EQ(sound->getVolume(), 0);
        sound->stop();
    }
}

// Heard through the wave writer: a number outside the table, or of an unused
// slot, sounds no effect, not even a neighbour's.
TEST_F(SoundTablesTest, EffectTableHoldsTheInGameEffectsAndIgnoresOtherNumbers)
{
    writeFileBytes(gBaseDir + "openal.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + gBaseDir
                                               + "heard.wav\n");
    const struct {
        int number;
        const char* file;
    } audible[] = {{0, "ex1.oo"}, {5, "fall2.oo"}, {9, "concrete1.oo"}, {50, "liftcamera.oo"}};
    for (const auto& a : audible)
        writeScrambledFile(gBaseDir + "res/" + a.file, sineWave(0.5, 440, 8000));
    ASSERT_TRUE(openAudioDevice());
    releaseEffects();
    loadEffects();
    int filled = 0;
    for (int i = 0; i < EFFECT_SLOTS; ++i) {
        bool unused = (i >= 6 && i <= 8) || i > 50;
        EXPECT_EQ(gEffectTable[i] == nullptr, unused) << "slot " << i;
        filled += gEffectTable[i] != nullptr;
    }
    EXPECT_EQ(filled, 48);
    applyVolumes();
    auto playing = [] {
        std::vector<int> numbers;
        for (int i = 0; i < EFFECT_SLOTS; ++i)
            if (gEffectTable[i] && gEffectTable[i]->isPlaying())
                numbers.push_back(i);
        return numbers;
    };
    for (const auto& a : audible) {
        playEffect(a.number);
        EXPECT_EQ(playing(), std::vector<int>{a.number});
        stopEffect(a.number);
        EXPECT_TRUE(playing().empty()) << a.number;
    }
    for (int number : {-5, -1, 6, 7, 8, 51, EFFECT_SLOTS - 1, EFFECT_SLOTS, EFFECT_SLOTS + 4, 1000}) {
        playEffect(number, true);
        EXPECT_TRUE(playing().empty()) << number;
        stopEffect(number);
    }
    releaseEffects();
    for (CSound* sound : gEffectTable)
        EXPECT_EQ(sound, nullptr);
    releaseEffects();
}

TEST_F(SoundTablesTest, LevelTracksRotateAndBossLevelsPlayTheBossTrack)
{
    openAudioDevice();
    gMusicTable[0] = new CSound("m3.oo");
    gMusicTable[1] = new CSound("m2.oo");
    gMusicTable[2] = new CSound("m1.oo");
    gMusicCount = 3;
    gMusicTable[gMusicCount] = new CSound("boss.oo");
    gCurrentTrack = -1;
    struct Step {
        int level;
        int track;
    };
    const Step steps[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {9, 1}, {10, 3}, {11, 0}, {20, 3}, {21, 0}};
    for (const Step& step : steps) {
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
