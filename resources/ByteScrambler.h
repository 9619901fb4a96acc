#pragma once
// Turns scrambled game files into their plain bytes and back: every byte is
// XORed with RESOURCE_KEY, so the same transform does both.

#include <cstddef>

class CByteScrambler {
public:
    // XORs the first `length` bytes of `buffer` in place.
    void descramble(unsigned char* buffer, std::size_t length) const;
};
