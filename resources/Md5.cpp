/*
 * Computes MD5 digests and turns them into hexadecimal text. CMd5 drives the engine in a fixed
 * order on one local CMd5Context: init, update with the input, then final. update gathers input
 * into 64-byte blocks and passes each full one to transform, which mixes it into the four state
 * words; final sends its padding and the message length through update as well. Because final
 * zeroes the context, init must run again before another digest.
 */
#include "resources/Md5.h"

#include <cstdio>
#include <cstring>

namespace {

// Shift amounts of the four rounds.
constexpr unsigned S11 = 7, S12 = 12, S13 = 17, S14 = 22;
constexpr unsigned S21 = 5, S22 = 9, S23 = 14, S24 = 20;
constexpr unsigned S31 = 4, S32 = 11, S33 = 16, S34 = 23;
constexpr unsigned S41 = 6, S42 = 10, S43 = 15, S44 = 21;

// The end-of-message fill: one bit, then zeros.
const unsigned char PADDING[MD5_BLOCK_SIZE] = {0x80};

// A choice bit by bit: where x has a 1 the result takes y's bit, elsewhere z's.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
// The same choice with z as the selector: x's bit where z has a 1, elsewhere y's.
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); }
// Parity: a result bit is 1 when an odd number of the three inputs have it set.
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
// Flips y wherever x has a 1 or z has a 0.
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// Bits pushed out at the top return at the bottom: 0x80000001 by 4 gives 0x00000018. n must stay
// within 1 to 31, since a shift by 32 is undefined; the amounts used here run from 4 to 23.
inline std::uint32_t rotateLeft(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// One step of the first round; GG, HH and II differ only in the mixing function. The sums must
// wrap modulo 2^32, which the unsigned 32-bit type provides. Only `a` is changed, so it is the one
// passed by reference.
inline void FF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t x, unsigned s, std::uint32_t ac)
{
    a = rotateLeft(a + F(b, c, d) + x + ac, s) + b;
}
inline void GG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t x, unsigned s, std::uint32_t ac)
{
    a = rotateLeft(a + G(b, c, d) + x + ac, s) + b;
}
inline void HH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t x, unsigned s, std::uint32_t ac)
{
    a = rotateLeft(a + H(b, c, d) + x + ac, s) + b;
}
inline void II(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t x, unsigned s, std::uint32_t ac)
{
    a = rotateLeft(a + I(b, c, d) + x + ac, s) + b;
}

} // namespace

void CMd5Engine::init(CMd5Context& context) const
{
    context.count[0] = context.count[1] = 0;
    // MD5's fixed starting values. Stored low byte first they read 01 23 45 67, 89 ab cd ef and so
    // on; other values would give digests that match no other MD5 implementation.
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void CMd5Engine::update(CMd5Context& context, const unsigned char* input, std::size_t length) const
{
    // Bytes already waiting in the buffer: the bit count divided by 8, modulo 64. After 100 bytes
    // the count is 800 and the index 36. It must be read before the count is raised.
    std::size_t index = (context.count[0] >> 3) & 0x3F;
    // The bit count is 64 bits wide, split over two words.
    std::uint64_t bits = (std::uint64_t(context.count[1]) << 32) | context.count[0];
    bits += std::uint64_t(length) << 3;
    context.count[0] = std::uint32_t(bits);
    context.count[1] = std::uint32_t(bits >> 32);

    std::size_t partLength = MD5_BLOCK_SIZE - index;
    std::size_t i = 0;
    // With index 36, 200 new bytes split up so: 28 complete the buffered block, two blocks of 64
    // are transformed straight from the input, and the last 44 are kept at the start of the
    // buffer.
    if (length >= partLength) {
        std::memcpy(&context.buffer[index], input, partLength);
        transform(context.state, context.buffer);
        for (i = partLength; i + MD5_BLOCK_SIZE - 1 < length; i += MD5_BLOCK_SIZE)
            transform(context.state, &input[i]);
        index = 0;
    }
    // Input that is empty or ends on a block edge leaves nothing to copy. When no block was
    // completed, i is 0 and the bytes join those already waiting.
    if (length > i)
        std::memcpy(&context.buffer[index], &input[i], length - i);
}

void CMd5Engine::final(unsigned char digest[MD5_DIGEST_SIZE], CMd5Context& context) const
{
    unsigned char bits[8];
    // Encoded before the padding, because the update calls below raise the count and the digest
    // needs the length of the message alone.
    encode(bits, context.count, 8);

    // Fill to 56 bytes modulo 64, then append the length.
    std::size_t index = (context.count[0] >> 3) & 0x3F;
    // Three waiting bytes need 53 of fill to reach 56. With 60 waiting the length no longer fits
    // this block, so 120 - 60 = 60 bytes run into the next one. The most is 64, at index 56, just
    // what PADDING holds.
    std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    update(context, PADDING, padLength);
    // These 8 bytes complete the block exactly, so update runs the last transform and the state is
    // final.
    update(context, bits, 8);

    encode(digest, context.state, MD5_DIGEST_SIZE);
    std::memset(&context, 0, sizeof context);
}

// Runs 64 steps on copies of the state, 16 in each round. The order of the arguments rotates so
// that the variable named first is the one updated; this saves moving the four values around. Each
// step uses the result of the one before, so none may be reordered.
void CMd5Engine::transform(std::uint32_t state[4], const unsigned char block[MD5_BLOCK_SIZE]) const
{
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], x[16];
    decode(x, block, MD5_BLOCK_SIZE);

    FF(a, b, c, d, x[0], S11, 0xd76aa478);
    FF(d, a, b, c, x[1], S12, 0xe8c7b756);
    FF(c, d, a, b, x[2], S13, 0x242070db);
    FF(b, c, d, a, x[3], S14, 0xc1bdceee);
    FF(a, b, c, d, x[4], S11, 0xf57c0faf);
    FF(d, a, b, c, x[5], S12, 0x4787c62a);
    FF(c, d, a, b, x[6], S13, 0xa8304613);
    FF(b, c, d, a, x[7], S14, 0xfd469501);
    FF(a, b, c, d, x[8], S11, 0x698098d8);
    FF(d, a, b, c, x[9], S12, 0x8b44f7af);
    FF(c, d, a, b, x[10], S13, 0xffff5bb1);
    FF(b, c, d, a, x[11], S14, 0x895cd7be);
    FF(a, b, c, d, x[12], S11, 0x6b901122);
    FF(d, a, b, c, x[13], S12, 0xfd987193);
    FF(c, d, a, b, x[14], S13, 0xa679438e);
    FF(b, c, d, a, x[15], S14, 0x49b40821);

    // The second round takes the words 5 apart, modulo 16, starting at 1: 1, 6, 11, 0 and so on.
    GG(a, b, c, d, x[1], S21, 0xf61e2562);
    GG(d, a, b, c, x[6], S22, 0xc040b340);
    GG(c, d, a, b, x[11], S23, 0x265e5a51);
    GG(b, c, d, a, x[0], S24, 0xe9b6c7aa);
    GG(a, b, c, d, x[5], S21, 0xd62f105d);
    GG(d, a, b, c, x[10], S22, 0x02441453);
    GG(c, d, a, b, x[15], S23, 0xd8a1e681);
    GG(b, c, d, a, x[4], S24, 0xe7d3fbc8);
    GG(a, b, c, d, x[9], S21, 0x21e1cde6);
    GG(d, a, b, c, x[14], S22, 0xc33707d6);
    GG(c, d, a, b, x[3], S23, 0xf4d50d87);
    GG(b, c, d, a, x[8], S24, 0x455a14ed);
    GG(a, b, c, d, x[13], S21, 0xa9e3e905);
    GG(d, a, b, c, x[2], S22, 0xfcefa3f8);
    GG(c, d, a, b, x[7], S23, 0x676f02d9);
    GG(b, c, d, a, x[12], S24, 0x8d2a4c8a);

    // Here the words are 3 apart, starting at 5: 5, 8, 11, 14, 1 and so on.
    HH(a, b, c, d, x[5], S31, 0xfffa3942);
    HH(d, a, b, c, x[8], S32, 0x8771f681);
    HH(c, d, a, b, x[11], S33, 0x6d9d6122);
    HH(b, c, d, a, x[14], S34, 0xfde5380c);
    HH(a, b, c, d, x[1], S31, 0xa4beea44);
    HH(d, a, b, c, x[4], S32, 0x4bdecfa9);
    HH(c, d, a, b, x[7], S33, 0xf6bb4b60);
    HH(b, c, d, a, x[10], S34, 0xbebfbc70);
    HH(a, b, c, d, x[13], S31, 0x289b7ec6);
    HH(d, a, b, c, x[0], S32, 0xeaa127fa);
    HH(c, d, a, b, x[3], S33, 0xd4ef3085);
    HH(b, c, d, a, x[6], S34, 0x04881d05);
    HH(a, b, c, d, x[9], S31, 0xd9d4d039);
    HH(d, a, b, c, x[12], S32, 0xe6db99e5);
    HH(c, d, a, b, x[15], S33, 0x1fa27cf8);
    HH(b, c, d, a, x[2], S34, 0xc4ac5665);

    // The last round takes them 7 apart, starting at 0: 0, 7, 14, 5 and so on.
    II(a, b, c, d, x[0], S41, 0xf4292244);
    II(d, a, b, c, x[7], S42, 0x432aff97);
    II(c, d, a, b, x[14], S43, 0xab9423a7);
    II(b, c, d, a, x[5], S44, 0xfc93a039);
    II(a, b, c, d, x[12], S41, 0x655b59c3);
    II(d, a, b, c, x[3], S42, 0x8f0ccc92);
    II(c, d, a, b, x[10], S43, 0xffeff47d);
    II(b, c, d, a, x[1], S44, 0x85845dd1);
    II(a, b, c, d, x[8], S41, 0x6fa87e4f);
    II(d, a, b, c, x[15], S42, 0xfe2ce6e0);
    II(c, d, a, b, x[6], S43, 0xa3014314);
    II(b, c, d, a, x[13], S44, 0x4e0811a1);
    II(a, b, c, d, x[4], S41, 0xf7537e82);
    II(d, a, b, c, x[11], S42, 0xbd3af235);
    II(c, d, a, b, x[2], S43, 0x2ad7d2bb);
    II(b, c, d, a, x[9], S44, 0xeb86d391);

    // The steps alone could be run backwards from their result; adding the state from before the
    // block prevents that.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // The message words may be secret (a challenge answer): leave no copy.
    std::memset(x, 0, sizeof x);
}

// Low byte first whatever the machine's own order: 0x67452301 becomes 01 23 45 67. The length
// counts bytes and must be a multiple of 4.
void CMd5Engine::encode(unsigned char* output, const std::uint32_t* input, std::size_t length)
{
    for (std::size_t i = 0, j = 0; j < length; i++, j += 4) {
        output[j] = (unsigned char)(input[i] & 0xff);
        output[j + 1] = (unsigned char)((input[i] >> 8) & 0xff);
        output[j + 2] = (unsigned char)((input[i] >> 16) & 0xff);
        output[j + 3] = (unsigned char)((input[i] >> 24) & 0xff);
    }
}

// The inverse of encode. Each byte is widened to 32 unsigned bits before its shift, since a shift
// by 24 in a signed int could reach the sign bit.
void CMd5Engine::decode(std::uint32_t* output, const unsigned char* input, std::size_t length)
{
    for (std::size_t i = 0, j = 0; j < length; i++, j += 4)
        output[i] = std::uint32_t(input[j]) | (std::uint32_t(input[j + 1]) << 8) |
                    (std::uint32_t(input[j + 2]) << 16) | (std::uint32_t(input[j + 3]) << 24);
}

void CMd5::digest(const std::string& text, unsigned char out[MD5_DIGEST_SIZE]) const
{
    CMd5Context context;
    engine.init(context);
    engine.update(context, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    engine.final(out, context);
}

std::string CMd5::hex(const unsigned char digest[MD5_DIGEST_SIZE])
{
    // The extra place takes the NUL of the last snprintf; each earlier NUL is overwritten by the
    // next pair.
    char text[2 * MD5_DIGEST_SIZE + 1];
    for (int i = 0; i < MD5_DIGEST_SIZE; i++)
        std::snprintf(&text[2 * i], 3, "%02x", digest[i]);
    return std::string(text, 2 * MD5_DIGEST_SIZE);
}

std::string CMd5::md5Hex(const std::string& text) const
{
    unsigned char bytes[MD5_DIGEST_SIZE];
    digest(text, bytes);
    std::string result = hex(bytes);
    std::memset(bytes, 0, sizeof bytes);
    return result;
}
