#pragma once
// MD5 message digests (RFC 1321), written as lowercase hexadecimal text.
// The online service binds its requests together with them.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int MD5_DIGEST_SIZE = 16;
constexpr int MD5_BLOCK_SIZE = 64;

// The running state of one digest.
struct CMd5Context {
    std::uint32_t state[4];               // A, B, C, D
    std::uint32_t count[2];               // message length in bits, low word first
    unsigned char buffer[MD5_BLOCK_SIZE]; // input not yet transformed
};

// The reference routines; they keep no state of their own.
class CMd5Engine {
public:
    void init(CMd5Context& context) const;
    void update(CMd5Context& context, const unsigned char* input, std::size_t length) const;
    // Writes the digest and clears the whole context.
    void final(unsigned char digest[MD5_DIGEST_SIZE], CMd5Context& context) const;

private:
    void transform(std::uint32_t state[4], const unsigned char block[MD5_BLOCK_SIZE]) const;
    static void encode(unsigned char* output, const std::uint32_t* input, std::size_t length);
    static void decode(std::uint32_t* output, const unsigned char* input, std::size_t length);
};

class CMd5 {
public:
    // The digest of every byte of `text` (NUL bytes included) as 32
    // lowercase hexadecimal characters.
    std::string md5Hex(const std::string& text) const;
    void digest(const std::string& text, unsigned char out[MD5_DIGEST_SIZE]) const;
    static std::string hex(const unsigned char digest[MD5_DIGEST_SIZE]);

private:
    CMd5Engine engine;
};
