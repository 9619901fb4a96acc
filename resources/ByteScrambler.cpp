/*
 * A plain XOR loop over the buffer; a length of 0 touches nothing.
 */
#include "resources/ByteScrambler.h"
#include "resources/ResourceKey.h"

void CByteScrambler::descramble(unsigned char* buffer, std::size_t length) const
{
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] ^= RESOURCE_KEY;
}
