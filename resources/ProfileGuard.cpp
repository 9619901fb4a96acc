/*
 * Seals a profile record and later tells whether its values still match that seal. Sealing writes
 * masked copies of the game values into the check block and then a CRC-32 that covers them;
 * checking tests the ranges first, then recomputes copies and CRC and compares. The streak has no
 * mirror, only the check word covers it, so changing it, like changing a game value, leaves the
 * record unsound until it is sealed again.
 */
#include "resources/ProfileGuard.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int STREAK_AT = 0;
constexpr int LIVES_AT = 4;
constexpr int SCORE_AT = 8;
constexpr int ENERGY_AT = 12;
constexpr int LEVEL_AT = 16;
constexpr int AWARDS_AT = 20;
constexpr int CHECK_AT = 40;
constexpr int GUARDED_END = CHECK_AT + 4;

constexpr std::uint32_t LIVES_MASK = 0x5e3a91c7u;
constexpr std::uint32_t SCORE_MASK = 0xb41f06d9u;
constexpr std::uint32_t ENERGY_MASK = 0x2c7be815u;
constexpr std::uint32_t LEVEL_MASK = 0x9167d4a3u;
constexpr std::uint8_t AWARD_MASK = 0x6b;
constexpr std::uint32_t CHECK_SEED = 0x7d2e5af1u;

std::uint32_t load32(const CProfileRecord& record, int at)
{
    std::uint32_t value;
    std::memcpy(&value, record.checkBlock + at, sizeof value);
    return value;
}

void store32(CProfileRecord& record, int at, std::uint32_t value)
{
    std::memcpy(record.checkBlock + at, &value, sizeof value);
}

// The sum is cut to one byte: index 0 gives 107, index 6 gives 281 - 256 = 25. As 29 is odd, the
// 20 masks all differ, and equal award bytes get unequal mirrors.
std::uint8_t awardMask(int index)
{
    return std::uint8_t(AWARD_MASK + 29 * index);
}

bool awardMirrorAgrees(const CProfileRecord& record, int index)
{
    return record.checkBlock[AWARDS_AT + index] == (record.awards[index] ^ awardMask(index));
}

// Covers everything but the `active` byte (moved by selecting a profile)
// and the reserved bytes.
std::uint32_t checkWord(const CProfileRecord& record)
{
    const Bytef* bytes = reinterpret_cast<const Bytef*>(&record);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint32_t seed = CHECK_SEED;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(&seed), sizeof seed);
    // The whole 21-byte field counts, so bytes left behind the terminating NUL change the result
    // too.
    crc = crc32(crc, bytes + offsetof(CProfileRecord, name), sizeof record.name);
    // Offsets 24 to 59: the four integers and the award bytes, 36 bytes in one run.
    crc = crc32(crc, bytes + offsetof(CProfileRecord, lives),
                offsetof(CProfileRecord, checkBlock) - offsetof(CProfileRecord, lives));
    // Stops just before the check word, so storing the word does not alter its own input.
    crc = crc32(crc, record.checkBlock, CHECK_AT);
    return std::uint32_t(crc);
}

bool mirrorsAgree(const CProfileRecord& record)
{
    if (load32(record, LIVES_AT) != (std::uint32_t(record.lives) ^ LIVES_MASK)
        || load32(record, SCORE_AT) != (std::uint32_t(record.score) ^ SCORE_MASK)
        || load32(record, ENERGY_AT) != (std::uint32_t(record.energy) ^ ENERGY_MASK)
        || load32(record, LEVEL_AT) != (std::uint32_t(record.level) ^ LEVEL_MASK))
        return false;
    for (int i = 0; i < PROFILE_AWARD_COUNT; ++i)
        if (!awardMirrorAgrees(record, i))
            return false;
    // The check word does not reach these bytes, so they are compared with zero here.
    for (int i = GUARDED_END; i < PROFILE_CHECK_BLOCK_SIZE; ++i)
        if (record.checkBlock[i] != 0)
            return false;
    return load32(record, CHECK_AT) == checkWord(record);
}

// A zeroed record fails here with level 0, so callers test for a free record by its name first.
bool valuesInRange(const CProfileRecord& record)
{
    if (record.level < 1 || record.level > PROFILE_MAX_LEVEL)
        return false;
    if (record.lives < 1 || record.lives > PROFILE_MAX_LIVES)
        return false;
    // A level starts with the profile's energy; a ship without any would
    // lose a life at its first touch.
    if (record.energy < 1 || record.energy > PROFILE_MAX_ENERGY)
        return false;
    if (record.score < 0 || recordStreak(record) < 0)
        return false;
    // Sealing mirrors whatever byte it finds; only this test refuses an award byte such as 2.
    for (std::uint8_t award : record.awards)
        if (award > 1)
            return false;
    return true;
}

} // namespace

int recordStreak(const CProfileRecord& record)
{
    return int(load32(record, STREAK_AT));
}

void setRecordStreak(CProfileRecord& record, int streak)
{
    store32(record, STREAK_AT, std::uint32_t(streak));
}

// Ranges are not tested, so a sealed record can still be unsound. Set the streak before sealing.
void sealRecord(CProfileRecord& record)
{
    record.reserved[0] = record.reserved[1] = 0;
    store32(record, LIVES_AT, std::uint32_t(record.lives) ^ LIVES_MASK);
    store32(record, SCORE_AT, std::uint32_t(record.score) ^ SCORE_MASK);
    store32(record, ENERGY_AT, std::uint32_t(record.energy) ^ ENERGY_MASK);
    store32(record, LEVEL_AT, std::uint32_t(record.level) ^ LEVEL_MASK);
    for (int i = 0; i < PROFILE_AWARD_COUNT; ++i)
        record.checkBlock[AWARDS_AT + i] = std::uint8_t(record.awards[i] ^ awardMask(i));
    std::memset(record.checkBlock + GUARDED_END, 0, PROFILE_CHECK_BLOCK_SIZE - GUARDED_END);
    // Must come last, since the word covers the streak and the mirrors written above.
    store32(record, CHECK_AT, checkWord(record));
}

bool recordIsSound(const CProfileRecord& record)
{
    return valuesInRange(record) && mirrorsAgree(record);
}

// The index is tested before either array is read. An award set since the last sealing is not
// confirmed until the record is sealed again, as its mirror still holds the old byte.
bool awardConfirmed(const CProfileRecord& record, int index)
{
    return index >= 0 && index < PROFILE_AWARD_COUNT && record.awards[index] != 0
           && awardMirrorAgrees(record, index);
}
