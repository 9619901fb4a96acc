#pragma once
// What the fuzz targets share: the input as text, and a scratch folder of
// the process for targets whose parser reads a file.

#include <cstdint>
#include <cstdlib>
#include <string>

namespace FuzzInput {

inline std::string text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A fresh folder for this target in this process, with a trailing '/'.
std::string scratchFolder(const std::string& target);

// A property the parser must keep was broken: abort, so that the fuzzer
// (or the replay) reports the input.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace FuzzInput
