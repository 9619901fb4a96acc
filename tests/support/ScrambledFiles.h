#pragma once
// Small game files made inside a test: zip archives written with libzip and
// sound files, both scrambled the way the game's tools scramble them.

#include "resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct ArchiveMember {
    std::string name;   // a name ending in '/' is a directory entry
    std::string data;
    bool deflated = true;
    std::string comment = ""; // of its central-directory entry
};

// The zip archive of `members`, every byte XORed with `key`.
void writeScrambledArchive(const std::string& path, const std::vector<ArchiveMember>& members,
                           unsigned char key = RESOURCE_KEY);

// `bytes` XORed with `key`.
void writeScrambledFile(const std::string& path, const std::string& bytes,
                        unsigned char key = RESOURCE_KEY);

// Rewrites the sizes the central directory of the plain zip `zip` declares
// for `member` (the packed and the unpacked size), as a damaged disk or a
// careless tool might; throws when the member is not there.
void setDeclaredSizes(std::string& zip, const std::string& member, std::uint32_t packed,
                      std::uint32_t unpacked);

// The sizes the central directory declares for `member`.
struct DeclaredSizes {
    std::uint32_t packed, unpacked;
};
DeclaredSizes declaredSizes(const std::string& zip, const std::string& member);

// Where the stored or packed data of `member` starts in the plain zip `zip`.
std::size_t memberDataOffset(const std::string& zip, const std::string& member);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// A 16-bit mono PCM WAV file of a sine tone.
std::string sineWave(double seconds, double frequency, int amplitude, int rate = 44100);

} // namespace TestSupport
