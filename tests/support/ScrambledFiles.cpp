/*
 * Builds zip archives and WAV sounds for tests, and reads or patches fields of a zip held in
 * memory. An archive is first written by libzip as a plain zip, then read back, XORed and written
 * over itself. The functions on zip fields find a member through its central directory entry, so
 * they need the plain bytes. XOR undoes itself: scrambling once more with the same key gives those
 * back.
 */
#include "tests/support/ScrambledFiles.h"

#include <zip.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport {

namespace {

// Low byte first, as zip and WAV both store their numbers: 0x1234 is appended as 34 12.
void put16(std::string& out, std::uint16_t value)
{
    out += char(value & 0xff);
    out += char(value >> 8);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, std::uint16_t(value & 0xffff));
    put16(out, std::uint16_t(value >> 16));
}

std::uint32_t get32(const std::string& in, std::size_t at)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down, so 78 56 34 12 gives 0x12345678. The cast keeps a byte
    // above 0x7f from being sign-extended over the others.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(in[at + std::size_t(i)]);
    return value;
}

void set32(std::string& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = char(value >> (8 * i) & 0xff);
}

// Where the central directory entry of `member` starts.
std::size_t centralEntry(const std::string& zip, const std::string& member)
{
    const std::string signature("PK\x01\x02", 4);
    for (std::size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 1)) {
        // The name length is a 16-bit field; the mask drops the extra field length that get32
        // reads along with it.
        std::size_t nameLength = get32(zip, at + 28) & 0xffff;
        if (zip.compare(at + 46, nameLength, member) == 0 && nameLength == member.size())
            return at;
    }
    throw std::runtime_error("no member " + member + " in the zip");
}

void scramble(std::string& bytes, unsigned char key)
{
    for (char& c : bytes)
        c = char(static_cast<unsigned char>(c) ^ key);
}

} // namespace

void writeScrambledArchive(const std::string& path, const std::vector<ArchiveMember>& members,
                           unsigned char key)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + path);
    for (const ArchiveMember& member : members) {
        // zip_dir_add appends the slash that the shortened name lacks, so "maps/" is still stored
        // as "maps/".
        if (!member.name.empty() && member.name.back() == '/') {
            zip_dir_add(archive, member.name.substr(0, member.name.size() - 1).c_str(), 0);
            continue;
        }
        // libzip reads the data only when the archive is closed.
        zip_source_t* source = zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
        // With ZIP_FL_OVERWRITE a later member of the same name replaces the earlier one instead
        // of being refused.
        zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 member.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (!member.comment.empty())
            zip_file_set_comment(archive, zip_uint64_t(index), member.comment.data(),
                                 zip_uint16_t(member.comment.size()), 0);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write " + path);
    std::string bytes = readFileBytes(path);
    scramble(bytes, key);
    writeFileBytes(path, bytes);
}

void setDeclaredSizes(std::string& zip, const std::string& member, std::uint32_t packed,
                      std::uint32_t unpacked)
{
    std::size_t entry = centralEntry(zip, member);
    // Only the central directory changes; the sizes in the member's local header and the data
    // itself stay as they were.
    set32(zip, entry + 20, packed);
    set32(zip, entry + 24, unpacked);
}

DeclaredSizes declaredSizes(const std::string& zip, const std::string& member)
{
    std::size_t entry = centralEntry(zip, member);
    return {get32(zip, entry + 20), get32(zip, entry + 24)};
}

std::size_t memberDataOffset(const std::string& zip, const std::string& member)
{
    std::size_t local = get32(zip, centralEntry(zip, member) + 42);
    // The local header has an extra field length of its own, which may differ from the central
    // one. With a name of 5 bytes and no extra field the data starts at local + 35.
    std::uint32_t lengths = get32(zip, local + 26); // name length, then extra length
    return local + 30 + (lengths & 0xffff) + (lengths >> 16);
}

void writeScrambledFile(const std::string& path, const std::string& bytes, unsigned char key)
{
    std::string scrambled = bytes;
    scramble(scrambled, key);
    writeFileBytes(path, scrambled);
}

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string sineWave(double seconds, double frequency, int amplitude, int rate)
{
    // A fraction of a frame is cut off. Half a second at 44100 gives 22050 frames, so 44100 bytes
    // of samples.
    std::uint32_t frames = std::uint32_t(seconds * rate);
    std::string wav = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 36 is the 44-byte header less those.
    put32(wav, 36 + frames * 2);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, std::uint32_t(rate));
    put32(wav, std::uint32_t(rate * 2));
    // Bytes a frame, then bits a sample.
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, frames * 2);
    // Goes through the signed type because a negative double has no defined conversion to an
    // unsigned one; -1 is stored as ff ff. The amplitude must not exceed 32767.
    for (std::uint32_t i = 0; i < frames; ++i)
        put16(wav, std::uint16_t(std::int16_t(amplitude * std::sin(2 * M_PI * frequency * i / rate))));
    return wav;
}

} // namespace TestSupport
