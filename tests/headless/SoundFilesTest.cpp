// The generated sound files: every file the game loads is in res/, is a
// scrambled 16-bit PCM WAVE that SFML decodes, has the length its role
// needs, is audible without clipping, starts at once and ends faded (the
// effects) or loops without a jump (the music), and the generator makes the
// same bytes on every run.

#include "resources/ResourceKey.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"

#include <SFML/Audio/SoundBuffer.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

struct CSoundRole {
    const char* file;
    double minSeconds, maxSeconds;
    bool music;
};

// The 48 in-game effects, the logo jingle and the four music tracks, with
// the lengths their uses allow.
const CSoundRole SOUNDS[] = {
    {"ex1.oo", 0.4, 1.6, false},          {"ex2.oo", 0.4, 1.6, false},
    {"b_ex.oo", 1.25, 5.0, false},        {"b_ex2.oo", 0.75, 3.0, false},
    {"fall1.oo", 0.5, 2.0, false},        {"fall2.oo", 0.5, 2.0, false},
    {"concrete1.oo", 0.15, 0.6, false},   {"concrete2.oo", 0.15, 0.6, false},
    {"flyby.oo", 0.3, 1.2, false},        {"engine.oo", 0.5, 2.0, false},
    {"hero_laser1.oo", 0.08, 0.3, false}, {"hero_laser2.oo", 0.08, 0.3, false},
    {"enemy_laser1.oo", 0.1, 0.4, false}, {"enemy_laser2.oo", 0.1, 0.4, false},
    {"robot1.oo", 0.4, 0.8, false},       {"robot2.oo", 0.4, 0.8, false},
    {"robot3.oo", 0.4, 0.8, false},       {"robot4.oo", 0.4, 0.8, false},
    {"robot5.oo", 0.4, 0.8, false},       {"robot6.oo", 0.4, 0.8, false},
    {"robot7.oo", 0.4, 0.8, false},       {"laser_hit1.oo", 0.08, 0.3, false},
    {"laser_hit2.oo", 0.08, 0.3, false},  {"robot_damage1.oo", 0.3, 1.2, false},
    {"robot_damage2.oo", 0.3, 1.2, false}, {"a1.oo", 0.75, 3.0, false},
    {"a2.oo", 0.75, 3.0, false},          {"powerup.oo", 0.15, 0.6, false},
    {"extra_life.oo", 0.5, 2.0, false},   {"power_laser.oo", 0.5, 2.0, false},
    {"shield_on.oo", 0.75, 3.0, false},   {"shield_off.oo", 0.75, 3.0, false},
    {"shock1.oo", 0.15, 0.6, false},      {"shock2.oo", 0.15, 0.6, false},
    {"missile.oo", 0.35, 1.4, false},     {"bonus.oo", 0.25, 1.0, false},
    {"electric.oo", 3.5, 8.0, false},     {"attaching.oo", 0.25, 1.0, false},
    {"boss_engine_busted.oo", 1.0, 4.0, false}, {"boss_snd1.oo", 1.0, 4.0, false},
    {"boss_snd2.oo", 1.0, 4.0, false},    {"huge_flyby.oo", 2.0, 8.0, false},
    {"area_completed.oo", 1.0, 4.0, false}, {"heroenginepass.oo", 0.75, 3.0, false},
    {"charge.oo", 4.5, 8.0, false},       {"sword.oo", 0.2, 0.8, false},
    {"hard_metal_hit.oo", 0.3, 1.2, false}, {"liftcamera.oo", 2.0, 8.0, false},
    {"vexo.oo", 1.0, 5.5, false},
    {"m3.oo", 60.0, 90.0, true},          {"m2.oo", 60.0, 90.0, true},
    {"m1.oo", 60.0, 90.0, true},          {"boss.oo", 60.0, 90.0, true},
};

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t little(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

struct CWave {
    bool valid = false;
    int channels = 0, sampleRate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;   // interleaved
};

// Reads the chunks of a RIFF/WAVE file, whatever their order.
CWave parseWave(const std::vector<uint8_t>& bytes)
{
    CWave wave;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return wave;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = little(bytes, at + 4, 4);
        if (at + 8 + size > bytes.size())
            return wave;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            wave.format = int(little(bytes, at + 8, 2));
            wave.channels = int(little(bytes, at + 10, 2));
            wave.sampleRate = int(little(bytes, at + 12, 4));
            wave.bits = int(little(bytes, at + 22, 2));
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            wave.samples.resize(size / 2);
            std::memcpy(wave.samples.data(), &bytes[at + 8], wave.samples.size() * 2);
            haveData = true;
        }
        at += 8 + size + (size & 1);
    }
    wave.valid = haveFormat && haveData;
    return wave;
}

std::vector<uint8_t> descrambled(const std::string& file)
{
    std::vector<uint8_t> bytes = readBytes(gameDir() + "/res/" + file);
    for (uint8_t& b : bytes)
        b ^= RESOURCE_KEY;
    return bytes;
}

// The first channel as values -1..1.
std::vector<double> firstChannel(const CWave& wave)
{
    std::vector<double> out;
    for (size_t i = 0; i < wave.samples.size(); i += size_t(wave.channels))
        out.push_back(wave.samples[i] / 32768.0);
    return out;
}

double peakOf(const std::vector<double>& s, size_t from, size_t to)
{
    double peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

double rmsOf(const std::vector<double>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += s[i] * s[i];
    return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

// The linear predictor (a[0] = 1) that best fits the samples, by the
// autocorrelation method.
std::vector<double> predictor(const std::vector<double>& x, int order)
{
    std::vector<double> r(size_t(order) + 1, 0.0);
    for (size_t k = 0; k < r.size(); ++k)
        for (size_t i = 0; i + k < x.size(); ++i)
            r[k] += x[i] * x[i + k];
    std::vector<double> a(r.size(), 0.0);
    a[0] = 1.0;
    double error = r[0] * (1.0 + 1e-9) + 1e-12;
    for (size_t i = 1; i < r.size(); ++i) {
        double acc = 0;
        for (size_t j = 0; j < i; ++j)
            acc += a[j] * r[i - j];
        double k = -acc / error;
        std::vector<double> next = a;
        for (size_t j = 1; j < i; ++j)
            next[j] = a[j] + k * a[i - j];
        next[i] = k;
        a = next;
        error *= 1.0 - k * k;
    }
    return a;
}

class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // No sound card here: OpenAL's null output lets SFML make buffers.
        driversChosenHere = !std::getenv("ALSOFT_DRIVERS");
        if (driversChosenHere)
            setenv("ALSOFT_DRIVERS", "null", 1);
    }
    // The tests that run later in this process, and their children, choose
    // their own outputs.
    static void TearDownTestSuite()
    {
        if (driversChosenHere)
            unsetenv("ALSOFT_DRIVERS");
    }
    static inline bool driversChosenHere = false;

    // The output choice counts only where the sound library starts.
    void SetUp() override
    {
        if (!TestSupport::runsInOwnProcess())
            GTEST_SKIP() << "ran alone in a process of its own";
    }
};

TEST_F(SoundFiles, EveryFileIsAnAudibleUnclippedWaveOfItsLength)
{
    for (const CSoundRole& role : SOUNDS) {
        SCOPED_TRACE(role.file);
        std::vector<uint8_t> bytes = descrambled(role.file);
        ASSERT_FALSE(bytes.empty()) << "missing or empty";
        CWave wave = parseWave(bytes);
        ASSERT_TRUE(wave.valid) << "not a RIFF/WAVE file with format and data";
        EXPECT_EQ(wave.format, 1);   // PCM
        EXPECT_EQ(wave.bits, 16);
        ASSERT_TRUE(wave.channels == 1 || wave.channels == 2);

        sf::SoundBuffer buffer;
        ASSERT_TRUE(buffer.loadFromMemory(bytes.data(), bytes.size()));
        EXPECT_EQ(int(buffer.getSampleRate()), wave.sampleRate);
        EXPECT_EQ(int(buffer.getChannelCount()), wave.channels);
        double seconds = double(buffer.getSampleCount()) / wave.channels / buffer.getSampleRate();
        EXPECT_GE(seconds, role.minSeconds);
        EXPECT_LE(seconds, role.maxSeconds);

        std::vector<double> s = firstChannel(wave);
        EXPECT_GT(rmsOf(s, 0, s.size()), 0.02) << "nearly silent";
        EXPECT_LT(peakOf(s, 0, s.size()), 32000.0 / 32768.0) << "reaches full scale";
    }
}

TEST_F(SoundFiles, EffectsStartAtOnceAndEndFaded)
{
    for (const CSoundRole& role : SOUNDS) {
        if (role.music)
            continue;
        SCOPED_TRACE(role.file);
        std::vector<double> s = firstChannel(parseWave(descrambled(role.file)));
        ASSERT_GT(s.size(), 1000u);
        double peak = peakOf(s, 0, s.size());
        size_t tenMs = 22050 / 100;
        EXPECT_GT(peakOf(s, 0, tenMs), peak * 0.1) << "silence before the sound";
        EXPECT_LT(std::fabs(s.back()), peak * 0.01) << "ends with a click";
        EXPECT_LT(peakOf(s, s.size() - tenMs / 2, s.size()), peak * 0.05) << "not faded out";
    }
}

TEST_F(SoundFiles, MusicLoopsWithoutAJumpAtTheSeam)
{
    for (const CSoundRole& role : SOUNDS) {
        if (!role.music)
            continue;
        SCOPED_TRACE(role.file);
        CWave wave = parseWave(descrambled(role.file));
        std::vector<double> s = firstChannel(wave);
        ASSERT_GT(s.size(), 100000u);

        // Played in a loop, the end runs into the start. A jump there is a
        // sample the music before it cannot predict: its prediction error
        // stands out from the errors of the music itself.
        const size_t window = 4096;
        const int order = 16;
        std::vector<double> across;
        for (size_t i = s.size() - window; i < s.size() + 2; ++i)
            across.push_back(s[i % s.size()]);
        std::vector<double> a = predictor(std::vector<double>(across.begin(), across.begin() + window), order);
        auto residual = [&](size_t i) {
            double e = 0;
            for (size_t j = 0; j < a.size(); ++j)
                e += a[j] * across[i - j];
            return std::fabs(e);
        };
        double sum = 0;
        for (size_t i = size_t(order); i < window; ++i)
            sum += residual(i) * residual(i);
        double typical = std::sqrt(sum / double(window - size_t(order)));
        EXPECT_LT(std::max(residual(window), residual(window + 1)), typical * 4.0);

        // Nor does the sound drop away across the seam: the tails that ring
        // past the end carry on at the start. And the music runs on to the
        // end instead of fading out before it.
        size_t fiveMs = size_t(wave.sampleRate / 200);
        EXPECT_GT(rmsOf(s, 0, fiveMs), rmsOf(s, s.size() - fiveMs, s.size()) * 0.3);
        size_t half = size_t(wave.sampleRate / 2);
        EXPECT_GT(rmsOf(s, s.size() - half, s.size()), rmsOf(s, 0, s.size()) * 0.3);
    }
}

TEST_F(SoundFiles, GeneratorMakesTheSameBytesOnEveryRun)
{
    std::string first = makeScratchDir("sounds-first");
    std::string second = makeScratchDir("sounds-second");
    ASSERT_EQ(runProgram({ZELQAR_SOUND_GENERATOR, ZELQAR_SOUND_DATA_DIR, first}), 0);
    ASSERT_EQ(runProgram({ZELQAR_SOUND_GENERATOR, ZELQAR_SOUND_DATA_DIR, second}), 0);
    for (const CSoundRole& role : SOUNDS) {
        SCOPED_TRACE(role.file);
        std::vector<uint8_t> made = readBytes(first + role.file);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == readBytes(second + role.file)) << "differs between runs";
        EXPECT_TRUE(made == readBytes(gameDir() + "/res/" + role.file)) << "differs from the built file";
    }
}

} // namespace
