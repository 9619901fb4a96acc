/*
 * Plays sounds through the real audio code in real time and checks what was heard by reading back
 * the recorded WAV file. Each test opens the output in SetUp, plays and waits, then closes the
 * output, because the recording is complete only after that. The recording is cut into 10 ms
 * peaks, and for the pure test tones these are joined into loud stretches whose starts and lengths
 * are compared with the times noted while playing. Those times count from the moment the output
 * opened, which is also where the recording begins.
 */
#include "app/Activity.h"
#include "app/Application.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "audio/AudioDevice.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "resources/ResourceCache.h"
#include "tests/support/GameWorld.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TestSupport;

namespace {

using Clock = std::chrono::steady_clock;

// Peak of the generated tones in 16-bit samples. loudRuns derives its threshold from it, so the
// two have to change together.
constexpr int TONE_AMPLITUDE = 16000;
constexpr double BLOCK_SECONDS = 0.01;

void waitSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The loudest sample of every 10 ms of a 16-bit WAV file.
std::vector<int> blockPeaks(const std::string& wav)
{
    int channels = 0, rate = 0, bits = 0;
    // The chunks begin after the 12 bytes of the RIFF header: "RIFF", a size and "WAVE".
    size_t at = 12;
    std::vector<int> peaks;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        std::uint32_t length;
        std::memcpy(&length, wav.data() + at + 4, 4);
        const char* body = wav.data() + at + 8;
        // Within the format chunk the channel count is at byte 2, the sample rate at byte 4 and
        // the bits per sample at byte 14. It has to come before the data chunk, which is passed
        // over while bits is still 0.
        if (id == "fmt ") {
            channels = *reinterpret_cast<const std::uint16_t*>(body + 2);
            rate = int(*reinterpret_cast<const std::uint32_t*>(body + 4));
            bits = *reinterpret_cast<const std::uint16_t*>(body + 14);
        } else if (id == "data" && bits == 16) {
            // The length in the header is capped at the bytes really present, so that a wrong size
            // cannot lead the loop past the end. A frame holds one 2-byte sample for each channel.
            size_t frames = std::min<size_t>(length, wav.size() - at - 8) / size_t(2 * channels);
            // At 44100 Hz a block is 441 frames; the last block may be shorter.
            size_t perBlock = size_t(rate * BLOCK_SECONDS);
            const std::int16_t* samples = reinterpret_cast<const std::int16_t*>(body);
            for (size_t frame = 0; frame < frames; ++frame) {
                if (frame % perBlock == 0)
                    peaks.push_back(0);
                // All channels share one peak. The sample is widened to int before abs, so -32768
                // gives 32768.
                for (int c = 0; c < channels; ++c)
                    peaks.back() = std::max(peaks.back(), std::abs(int(samples[frame * channels + c])));
            }
            return peaks;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return peaks;
}

// Start and length in seconds, the start counted from the beginning of the recording.
struct LoudRun {
    double start, length;
};

// The stretches of the recording louder than a third of the tone.
std::vector<LoudRun> loudRuns(const std::vector<int>& peaks)
{
    std::vector<LoudRun> runs;
    bool loud = false;
    for (size_t i = 0; i < peaks.size(); ++i) {
        // The limit is 16000 / 3 = 5333. Even the 330 Hz tone swings about three times within a
        // block, so no full block inside a tone falls below it, and a single quiet block ends a
        // run.
        bool now = peaks[i] > TONE_AMPLITUDE / 3;
        if (now && !loud)
            runs.push_back({i * BLOCK_SECONDS, 0});
        // Stretches the open run to the end of this block: loud blocks 30 to 54 give a start of
        // 0.30 and a length of 0.55 - 0.30 = 0.25.
        if (now)
            runs.back().length = (i + 1) * BLOCK_SECONDS - runs.back().start;
        loud = now;
    }
    return runs;
}

// Counts the activities of one kind in the active list. The cast is unchecked, so it relies on the
// list holding nothing but activities when this is called.
int runningActivities(int type)
{
    int n = 0;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        n += static_cast<CActivity*>(node->nonCollideable())->kind == type;
    return n;
}

// Where the recording heard a sound that was played `playedAt` seconds
// after the output opened: not before, and soon after.
void expectStartNear(const LoudRun& run, double playedAt)
{
    EXPECT_GT(run.start, playedAt - 0.1);
    EXPECT_LT(run.start, playedAt + 0.25);
}

// OpenAL Soft's wave writer stands in for a sound card and records what
// the game plays, from the moment the output opens until it closes.
class SoundPlaybackTest : public HeadlessTest {
protected:
    // The settings file and the environment variable must be in place before the device opens,
    // since OpenAL Soft reads them then. Opening must also print nothing to the standard error
    // stream.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The library reads its settings once per process: every test of
        // the suite run by one process records into the same file.
        gBaseDir = makeScratchDir("SoundPlayback-" + std::to_string(::getpid()));
        recording = gBaseDir + "recording.wav";
        std::filesystem::create_directories(gBaseDir + "res");
        writeFileBytes(gBaseDir + "openal.conf",
                       "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                       "frequency = 44100\n[wave]\nfile = " + recording + "\n");
        ::setenv("ALSOFT_CONF", (gBaseDir + "openal.conf").c_str(), 1);
        // A short and a long tone of different pitch, written in the scrambled form in which the
        // game keeps its sounds.
        writeScrambledFile(gBaseDir + "res/zap.oo", sineWave(0.25, 880, TONE_AMPLITUDE));
        writeScrambledFile(gBaseDir + "res/tune.oo", sineWave(1.0, 330, TONE_AMPLITUDE));
        gResourceCache = new CResourceCache();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(openAudioDevice());
        // Zero point for every playedAt, taken right after opening so that it matches the start of
        // the recording.
        opened = Clock::now();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }

    // Closes the output, which completes the recording.
    std::vector<int> finishRecordingPeaks()
    {
        // The output closes before the cache is deleted and before the file is read.
        shutdownAudio();
        delete gResourceCache;
        gResourceCache = nullptr;
        return blockPeaks(readFileBytes(recording));
    }

    std::vector<LoudRun> finishRecording() { return loudRuns(finishRecordingPeaks()); }

    // Runs once after the last test, not after each one, because the tests of one process share
    // the recording's path.
    static void TearDownTestSuite() { std::filesystem::remove_all(gBaseDir); }

    std::string recording;
    Clock::time_point opened;
};

} // namespace

TEST_F(SoundPlaybackTest, EffectSoundsAtItsTimeAndLevelAndVolumeClamps)
{
    gEffectTable[EFFECT_HERO_LASER_1] = new CSound("zap.oo");
    applyVolumes();
    EXPECT_EQ(gEffectTable[EFFECT_HERO_LASER_1]->getVolume(), 100);
    // Silence ahead of the sound, so that its start can be told from the start of the recording.
    waitSeconds(0.3);
    double playedAt = secondsSince(opened);
    playEffect(EFFECT_HERO_LASER_1);
    EXPECT_TRUE(gEffectTable[EFFECT_HERO_LASER_1]->isPlaying());
    // Twice the sound's 0.25 seconds, enough for it to end by itself.
    waitSeconds(0.5);
    EXPECT_FALSE(gEffectTable[EFFECT_HERO_LASER_1]->isPlaying());
    gEffectTable[EFFECT_HERO_LASER_1]->setVolume(-5);
    EXPECT_EQ(gEffectTable[EFFECT_HERO_LASER_1]->getVolume(), 0);
    // Played at volume 0 and given time to run out. The check for a single run below proves that
    // the clamped volume really silences it.
    playEffect(EFFECT_HERO_LASER_1);
    waitSeconds(0.4);
    gEffectTable[EFFECT_HERO_LASER_1]->setVolume(150);
    EXPECT_EQ(gEffectTable[EFFECT_HERO_LASER_1]->getVolume(), 100);
    gEffectTable[EFFECT_HERO_LASER_1]->setVolume(90);
    EXPECT_EQ(gEffectTable[EFFECT_HERO_LASER_1]->getVolume(), 90);

    std::vector<LoudRun> runs = finishRecording();
    ASSERT_EQ(runs.size(), 1u) << "the silent replay must not be heard";
    expectStartNear(runs[0], playedAt);
    EXPECT_NEAR(runs[0].length, 0.25, 0.05);
}

// The tone lasts one second: 0.4 seconds sound before the pause, the remaining 0.6 after resume,
// and then a fresh start is cut off after about 0.3. That makes three runs.
TEST_F(SoundPlaybackTest, PausedMusicGoesOnWherePausedAndStoppedMusicStartsOver)
{
    auto sound = std::make_unique<CSound>("tune.oo");
    CSound& tune = *sound;
    tune.setVolume(100);
    waitSeconds(0.2);
    double startedAt = secondsSince(opened);
    tune.play(false);
    waitSeconds(0.3);
    // Had this call started the tune over, the first two runs would add up to about 1.3 seconds
    // instead of 1.0.
    tune.play(false); // already playing: goes on
    waitSeconds(0.1);
    tune.pause();
    EXPECT_FALSE(tune.isPlaying());
    waitSeconds(0.4);
    tune.resume();
    waitSeconds(0.9);
    EXPECT_FALSE(tune.isPlaying());
    tune.play(false); // after its end: from the start again
    waitSeconds(0.3);
    tune.stop();
    waitSeconds(0.2);
    // The sound goes while the output is still open; finishRecording shuts the audio down.
    sound.reset();

    std::vector<LoudRun> runs = finishRecording();
    ASSERT_EQ(runs.size(), 3u);
    expectStartNear(runs[0], startedAt);
    // The waits set the pieces (give or take a busy machine); the tune's
    // own length sets their sum.
    EXPECT_NEAR(runs[0].length, 0.4, 0.15);
    EXPECT_NEAR(runs[1].start - (runs[0].start + runs[0].length), 0.4, 0.15);
    // This tolerance is tighter because a late wake-up only moves time from one piece to the other
    // and leaves the sum alone.
    EXPECT_NEAR(runs[0].length + runs[1].length, 1.0, 0.06);
    EXPECT_NEAR(runs[2].length, 0.3, 0.15);
}

// A level start while a track plays hands the change to a fade; the fade's
// end calls for the next track again.
TEST_F(SoundPlaybackTest, ATrackChangeWhileMusicPlaysFadesFirst)
{
    resetWorld();
    for (int track = 0; track <= 2; ++track)
        delete gMusicTable[track]; // the world's own tracks
    gMusicTable[0] = new CSound("tune.oo");
    gMusicTable[1] = new CSound("zap.oo");
    gMusicCount = 2;
    // The slot just past the counted tracks is filled too; in the world's own table the boss track
    // sits there.
    gMusicTable[gMusicCount] = new CSound("zap.oo");
    // With no current track and nothing playing, the next call starts track 0 at once.
    gCurrentTrack = -1;
    gLevel = 1;
    nextMusicTrack(true);
    EXPECT_EQ(gCurrentTrack, 0);
    EXPECT_TRUE(gMusicTable[0]->isPlaying());
    EXPECT_EQ(gMusicTable[0]->getVolume(), 90);

    gLevel = 2;
    // Track 0 still sounds, so the current track must not change yet; a single fade activity is
    // queued instead.
    nextMusicTrack(true);
    EXPECT_EQ(gCurrentTrack, 0);
    EXPECT_EQ(runningActivities(ACT_MUSIC_NEXT), 1);
    fadeOutAndStopMusic();
    EXPECT_EQ(runningActivities(ACT_MUSIC_STOP), 1);

    // Stopping the track by hand stands in for the end of the fade, as no frames run here. With
    // nothing playing, the same call now moves to track 1 directly.
    gMusicTable[0]->stop();
    nextMusicTrack(true);
    EXPECT_EQ(gCurrentTrack, 1);
    EXPECT_TRUE(gMusicTable[1]->isPlaying());
    returnEverythingHome();
    // Called only to close the output and delete the cache; what was recorded is not checked.
    finishRecording();
}

TEST_F(SoundPlaybackTest, MissingEmptyAndUnreadableFilesAreSilentAndSayNothing)
{
    writeScrambledFile(gBaseDir + "res/empty.oo", "");
    writeScrambledFile(gBaseDir + "res/garbage.oo", std::string(5000, 'g'));
    LogCapture log;
    ::testing::internal::CaptureStderr();
    // Three ways to fail: no file, a file without content, and 5000 bytes that are no sound. Each
    // must leave the sound not playing, with nothing in the log or on the standard error stream.
    for (const char* name : {"nothing.oo", "empty.oo", "garbage.oo"}) {
        CSound sound(name);
        sound.play(false);
        EXPECT_FALSE(sound.isPlaying()) << name;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.lines().empty());
    // Trying to play a missing file must not create it.
    EXPECT_FALSE(std::filesystem::exists(gBaseDir + "res/nothing.oo"));
    EXPECT_TRUE(finishRecording().empty());
}

// The game's music as the built game folder holds it: every track sounds
// from its start, at the music volume.
TEST_F(SoundPlaybackTest, EveryMusicTrackOfTheGameFolderIsHeardFromItsStart)
{
    const char* const tracks[] = {"m3.oo", "m2.oo", "m1.oo", "boss.oo"};
    for (const char* track : tracks) {
        const std::string built = gameDir() + "/res/" + track;
        if (!std::filesystem::exists(built))
            GTEST_SKIP() << "the game's sound files are not built";
        // Sounds are looked up under gBaseDir, so the built tracks are linked into it. Removing
        // the scratch folder deletes the links and leaves the built files.
        std::filesystem::create_symlink(built, gBaseDir + "res/" + track);
    }
    std::vector<double> playedAt;
    for (const char* track : tracks) {
        CSound music(track);
        music.setVolume(gMusicVolume);
        waitSeconds(0.2);
        playedAt.push_back(secondsSince(opened));
        music.play(false);
        EXPECT_TRUE(music.isPlaying()) << track;
        // Has to outlast the window measured below, which ends 0.55 seconds after the start; the
        // sound is destroyed right afterwards.
        waitSeconds(0.6);
    }

    // Real music has quiet moments that would split it into many runs, so the peaks are examined
    // directly.
    const std::vector<int> peaks = finishRecordingPeaks();
    for (size_t i = 0; i < playedAt.size(); ++i) {
        // From when the output has surely started the track to its stop.
        const size_t from = size_t((playedAt[i] + 0.25) / BLOCK_SECONDS);
        // A track played at 1.004 seconds is judged on blocks 125 up to 155, which is 0.3 seconds
        // of sound.
        const size_t to = size_t((playedAt[i] + 0.55) / BLOCK_SECONDS);
        // Stops the test before the iterators below could run past the end of the peaks.
        ASSERT_LE(to, peaks.size()) << "the recording ends early";
        const int loudest = *std::max_element(peaks.begin() + long(from), peaks.begin() + long(to));
        // The limit is 2048, a sixteenth of full scale.
        EXPECT_GT(loudest, 32768 / 16) << tracks[i] << " is as good as silent";
    }
}
