#pragma once
// One player profile exactly as it is stored in "profiles.dat": 160 bytes,
// integers little-endian, copied byte for byte between file and memory.

#include <cstddef>
#include <cstdint>

constexpr int PROFILE_RECORD_SIZE = 160;
constexpr int PROFILE_NAME_LENGTH = 20;
constexpr int PROFILE_AWARD_COUNT = 20;
constexpr int PROFILE_CHECK_BLOCK_SIZE = 100;

struct CProfileRecord {
    std::uint8_t active;                 // 1 on the selected profile
    char name[PROFILE_NAME_LENGTH + 1];  // NUL-terminated; empty = free record
    std::uint8_t reserved[2];            // written as 0
    std::int32_t lives;
    std::int32_t score;
    std::int32_t energy;
    std::int32_t level;                  // the level to play next, 1 to 50
    std::uint8_t awards[PROFILE_AWARD_COUNT];  // non-zero when earned
    std::uint8_t checkBlock[PROFILE_CHECK_BLOCK_SIZE]; // guard mirrors and no-loss streak
};

static_assert(sizeof(CProfileRecord) == PROFILE_RECORD_SIZE, "profile record layout");
static_assert(offsetof(CProfileRecord, lives) == 24, "profile record layout");
static_assert(offsetof(CProfileRecord, level) == 36, "profile record layout");
static_assert(offsetof(CProfileRecord, awards) == 40, "profile record layout");
static_assert(offsetof(CProfileRecord, checkBlock) == 60, "profile record layout");
