/*
 * Packs samples into a WAV file in memory, XORs the bytes with the resource key and writes them to
 * disk. The three steps are separate calls: encode, then scramble, then write.
 */
#include "tools/sounds/WaveFile.h"

#include "resources/ResourceKey.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

void putText(std::vector<uint8_t>& out, const char* text)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(text[i]));
}

// Writes the lowest byte first whatever the machine's byte order, as RIFF requires.
void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

std::vector<uint8_t> encodeWave(const CSamples& sound, int sampleRate)
{
    // Two bytes a sample. The RIFF size below adds 36: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header.
    const uint32_t dataBytes = uint32_t(sound.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putText(out, "RIFF");
    putLittle(out, 36 + dataBytes, 4);
    putText(out, "WAVE");
    putText(out, "fmt ");
    putLittle(out, 16, 4);                     // format chunk size
    putLittle(out, 1, 2);                      // PCM
    putLittle(out, 1, 2);                      // mono
    putLittle(out, uint32_t(sampleRate), 4);
    putLittle(out, uint32_t(sampleRate) * 2, 4); // bytes per second
    putLittle(out, 2, 2);                      // bytes per frame
    putLittle(out, 16, 2);                     // bits per sample
    putText(out, "data");
    putLittle(out, dataBytes, 4);
    for (float s : sound) {
        // Clamping first keeps the result within -32767 to 32767, so the cast cannot wrap.
        long value = std::lround(double(std::clamp(s, -1.0f, 1.0f)) * 32767.0);
        putLittle(out, uint32_t(int16_t(value)) & 0xFFFFu, 2);
    }
    return out;
}

// XOR undoes itself, so a second call restores the bytes.
void scramble(std::vector<uint8_t>& bytes)
{
    for (uint8_t& b : bytes)
        b ^= RESOURCE_KEY;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    return bool(file);
}
