#pragma once
// Small game files made inside a test: zip archives written with libzip and
// sound files, both scrambled the way the game's tools scramble them.

#include "resources/ResourceKey.h"

#include <string>
#include <vector>

namespace TestSupport {

struct ArchiveMember {
    std::string name;   // a name ending in '/' is a directory entry
    std::string data;
    bool deflated = true;
};

// The zip archive of `members`, every byte XORed with `key`.
void writeScrambledArchive(const std::string& path, const std::vector<ArchiveMember>& members,
                           unsigned char key = RESOURCE_KEY);

// `bytes` XORed with `key`.
void writeScrambledFile(const std::string& path, const std::string& bytes,
                        unsigned char key = RESOURCE_KEY);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// A 16-bit mono PCM WAV file of a sine tone.
std::string sineWave(double seconds, double frequency, int amplitude, int rate = 44100);

} // namespace TestSupport
