/*
 * Lists the CRC of zip members by name from the central directory alone, without unpacking them.
 * The end record is sought in the descrambled tail of the file, its offset and size lead to the
 * directory, and the entries are walked in turn. A missing or inconsistent end record gives an
 * empty result; a directory that breaks off gives the entries read until then.
 */
#include "resources/MemberChecksums.h"
#include "resources/ByteScrambler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Zip's end record and central-directory entries, as far as they are read.
constexpr std::size_t END_RECORD_SIZE = 22;
// The format stores the comment's length in 16 bits, so the end record starts within the last 22 +
// 65535 bytes.
constexpr std::size_t END_COMMENT_MOST = 0xffff;
constexpr std::size_t END_ENTRY_COUNT_AT = 10;
constexpr std::size_t END_DIRECTORY_SIZE_AT = 12;
constexpr std::size_t END_DIRECTORY_OFFSET_AT = 16;
constexpr std::size_t ENTRY_SIZE = 46;
constexpr std::size_t ENTRY_CRC_AT = 16;
constexpr std::size_t ENTRY_NAME_LENGTH_AT = 28;
constexpr std::size_t ENTRY_EXTRA_LENGTH_AT = 30;
constexpr std::size_t ENTRY_COMMENT_LENGTH_AT = 32;
const std::string END_MAGIC("PK\5\6", 4);
const std::string ENTRY_MAGIC("PK\1\2", 4);

// Reads from the highest byte down: 34 12 with width 2 gives 0x1234. Nothing is checked here, so
// the caller must know that `width` bytes exist from `at`.
std::uint32_t little(const std::string& bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

// `length` plain bytes from `offset`; fewer when the file ends before.
std::string readPlain(int fd, std::uint64_t offset, std::size_t length)
{
    std::string bytes(length, '\0');
    std::size_t got = 0;
    while (got < length) {
        // pread may give less than asked, hence the loop, and leaves the descriptor's file
        // position alone.
        ssize_t n = ::pread(fd, &bytes[got], length - got, off_t(offset + got));
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    // The XOR does not depend on a byte's position, so a range from the middle of the file can be
    // descrambled by itself.
    CByteScrambler().descramble(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
    return bytes;
}

} // namespace

MemberChecksums readMemberChecksums(int fd)
{
    MemberChecksums checksums;
    struct stat status;
    if (::fstat(fd, &status) != 0 || std::uint64_t(status.st_size) < END_RECORD_SIZE)
        return checksums;
    const std::uint64_t fileSize = std::uint64_t(status.st_size);
    const std::size_t tailSize = std::size_t(std::min<std::uint64_t>(fileSize, END_RECORD_SIZE + END_COMMENT_MOST));
    const std::string tail = readPlain(fd, fileSize - tailSize, tailSize);
    if (tail.size() != tailSize)
        return checksums;
    // The search runs backwards from the last place where a whole record fits, so the fields read
    // from `end` lie within the tail.
    const std::size_t end = tail.rfind(END_MAGIC, tail.size() - END_RECORD_SIZE);
    if (end == std::string::npos)
        return checksums;

    const std::uint32_t entries = little(tail, end + END_ENTRY_COUNT_AT, 2);
    const std::uint64_t directorySize = little(tail, end + END_DIRECTORY_SIZE_AT, 4);
    const std::uint64_t directoryAt = little(tail, end + END_DIRECTORY_OFFSET_AT, 4);
    // Both values have 32 bits, so their 64-bit sum cannot wrap past this check.
    if (directoryAt + directorySize > fileSize)
        return checksums;
    const std::string directory = readPlain(fd, directoryAt, std::size_t(directorySize));
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < entries && at + ENTRY_SIZE <= directory.size(); ++i) {
        if (directory.compare(at, ENTRY_MAGIC.size(), ENTRY_MAGIC) != 0)
            break;
        const std::size_t nameLength = little(directory, at + ENTRY_NAME_LENGTH_AT, 2);
        // The name's length is known only after the fixed part is read, so it needs a check of its
        // own before substr.
        if (at + ENTRY_SIZE + nameLength > directory.size())
            break;
        checksums.emplace(directory.substr(at + ENTRY_SIZE, nameLength), little(directory, at + ENTRY_CRC_AT, 4));
        // A 5-character name with no extra field or comment puts the next entry 51 bytes on. An
        // overrun is caught by the loop's condition.
        at += ENTRY_SIZE + nameLength + little(directory, at + ENTRY_EXTRA_LENGTH_AT, 2) +
              little(directory, at + ENTRY_COMMENT_LENGTH_AT, 2);
    }
    return checksums;
}
