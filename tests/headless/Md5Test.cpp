/*
 * Checks MD5 digests in two ways: whole strings go through CMd5::md5Hex, and one long text goes
 * through a CMd5Engine piece by piece. The second way needs init before the first update and final
 * after the last, with the running state kept in a CMd5Context between the calls.
 */
#include "resources/Md5.h"

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    // A std::string carries its own length, so the case with a zero byte inside is hashed as 5
    // bytes and not cut to 2.
    std::string text;
    const char* digest;
};

// The test suite of RFC 1321, then the lengths around the 56-byte mark
// where the length no longer fits the last block and a further one follows.
const DigestCase CASES[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string("ab\0cd", 5), "5d622b3d4d8cc07754fd386e7f29326e"},
};

} // namespace

TEST(Md5, DigestsMatchKnownValues)
{
    CMd5 md5;
    for (const DigestCase& c : CASES)
        EXPECT_EQ(md5.md5Hex(c.text), c.digest) << "length " << c.text.size();
}

// Feeding a text in uneven pieces gives the digest of the whole.
TEST(Md5, PiecewiseUpdatesMatchOneUpdate)
{
    std::string text;
    for (int i = 0; i < 100000; i++)
        text += "1234567890"[i % 10];
    CMd5Engine engine;
    CMd5Context context;
    engine.init(context);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t offset = 0, piece = 1;
    while (offset < text.size()) {
        std::size_t n = std::min(piece, text.size() - offset);
        engine.update(context, bytes + offset, n);
        offset += n;
        // The remainder is 0 to 96, so a piece is 1 to 97 bytes and the loop keeps advancing. The
        // sizes run 1, 4, 13, 40, 24, 73 and so on, some ending within a 64-byte block and some
        // crossing its edge.
        piece = piece * 3 % 97 + 1;
    }
    unsigned char digest[MD5_DIGEST_SIZE];
    engine.final(digest, context);
    EXPECT_EQ(CMd5::hex(digest), "bbbf472aae51b5ac1786f70474ffe7d8");
    EXPECT_EQ(context.count[0], 0u) << "the context is cleared after the digest";
}
