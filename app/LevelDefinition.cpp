/*
 * Turns a level number into the shared globals that describe the level: which enemies are placed
 * and in what order, the pace of dives and shots, and the lists of extra kinds and power-ups. The
 * pacing comes from formulas on the number, the rest from a constant table of short digit strings
 * that small helpers decode. The level flow walks the resulting formation by index, so a
 * definition has to come before placing starts. Extra kinds and drop settings carry over when a
 * level supplies none, so the result can depend on the level defined before; a full reset cuts
 * that link.
 */
#include "app/LevelDefinition.h"
#include "app/GameTime.h"
#include "app/LevelState.h"
#include "objects/EnemyKind.h"

#include <algorithm>
#include <cstring>

std::vector<CFormationEntry> gFormation;
float gDiveInterval = 0;
float gDiveCountdown = 0;
float gShotDelayBound = 0;
// The starting values from here to the turn rate are repeated in `resetLevelDefinition`; change
// both together, or a reset no longer equals a fresh start.
int gShotsPerVolley = 1;
float gEnemyLaserSpeed = 12;
float gMissileSpeed = 3;
float gMissileTurnRate = 2;
bool gBossLevel = false;
int gExtraKinds[EXTRA_KIND_SLOTS] = {};
int gExtraKindCursor = 0;
int gExtraKindLast = 0;
int gDropList[DROP_LIST_SLOTS] = {};
int gDropCursor = 0;
int gDropWrap = 0;
int gDropMax = 0;
int gDropStride = 0;

int gPowerupsDropped = 0;
int gPowerupsCollected = 0;
int gSpawnedEnemyCount = 0;
int gLiveEnemyCount = 0;

namespace {

// One level of the table. A formation row gives columns 0 to 4, a space,
// then columns 5 to 9: a digit is the enemy kind of the cell, "." an empty
// cell. The order lists the cells as row digit and column digit, in the
// order the formation is placed. Empty extras or drops keep the values of
// the level defined before.
struct LevelTable {
    int level;
    // Each row is 11 characters with the space at index 5. Boss levels leave these pointers null,
    // which holds only while their order is empty, since `kindAt` is reached through the cells an
    // order names.
    const char* rows[4];
    // A kind drawn in the rows but not named here is never placed.
    const char* order;
    const char* extras;
    const char* drops;
    // The first is an index into the drops: level 1's 1, 7, 5 start at the second entry, give
    // every seventh activated enemy a power-up and stop at five.
    int firstCursor, stride, maximum;
};

// A cell and an extra kind are one digit each: a kind above 9 needs wider
// cells, and `kindAt` and `readDigits` to read them, before it can be placed.
static_assert(ENEMY_KIND_COUNT <= 9, "the level table writes an enemy kind as one digit");

const LevelTable LEVELS[] = {
    {1, {"1.... ....1", "11... ...11", "11... ...11", ".1... ...1."}, "00 10 20 11 21 31 18 28 38 09 19 29", "", "1 2 3 4 0", 1, 7, 5},
    {2, {"1.... ....1", "2122. .2212", ".2... ...2.", "..... ....."}, "00 10 11 21 12 13 16 17 18 28 09 19", "1", "0 1 4 3 4", 1, 7, 5},
    {3, {"..... .....", "1111. .1113", "31... ...11", "..... ....."}, "10 20 11 21 12 13 16 17 18 28 19 29", "1 1 2", "1 4 3 6 0 1", 0, 5, 6},
    {4, {"..... .....", "2111. .1113", ".2... ...3.", "..... ....."}, "10 11 21 12 13 16 17 18 28 19", "1", "1 4 3 6 0 2 4", 0, 5, 7},
    {5, {"..... .....", "4111. .111.", ".1... ...14", "..... ....."}, "10 11 21 12 13 16 17 18 28 29", "1", "1 4 3 6 0 1 4", 0, 6, 7},
    {6, {"..... .....", "421.1 1.124", ".2... ...2.", "..... ....."}, "10 11 21 12 14 15 17 18 28 19", "1 2 1", "1 4 3 6 0 2 4", 0, 5, 11},
    {7, {"..... .....", "441.1 1.134", ".3... ...4.", "..... ....."}, "10 11 21 12 14 15 17 18 28 19", "1", "1 4 3 6 0 2 4", 0, 5, 11},
    {8, {"..... .....", "421.2 2.124", ".3... ...3.", "..... ....."}, "10 11 21 12 14 15 17 18 28 19", "1", "1 4 3 6 0 1 4", 0, 5, 11},
    {9, {"..... .....", "3422. .2223", ".2... ...4.", "..... ....."}, "10 11 21 12 13 16 17 18 28 19", "1 1 4", "1 4 3 6 0 1 4", 0, 4, 11},
    {10, {}, "", "1", "", 0, 0, 0},
    {11, {"..... .....", ".1115 5111.", ".1..1 1..1.", "..... ....."}, "11 21 12 13 14 24 15 25 16 17 18 28", "1 1 5", "1 4 3 0 4 2 1", 0, 4, 11},
    {12, {"..... .....", ".1115 5111.", ".1..2 2..1.", "..... ....."}, "11 21 12 13 14 24 15 25 16 17 18 28", "1 1 1", "5 4 3 0 1 2 4", 0, 4, 11},
    {13, {"..... .....", ".3151 1511.", ".1..3 3..3.", "..... ....."}, "11 21 12 13 14 24 15 25 16 17 18 28", "2 1 1", "1 4 3 0 1 2 4 5", 0, 4, 12},
    {14, {"41... ...41", "..11. .11..", "1151. .1511", "..... ....."}, "00 01 12 13 20 21 22 23 26 27 28 29 16 17 08 09", "1 1 1", "1 4 3 0 1 0 4 5", 0, 4, 12},
    {15, {"61... ...16", "11... ...11", ".116. .611.", "..... ....."}, "00 01 10 11 21 22 23 09 08 19 18 28 27 26", "1 1 1", "1 4 3 0 1 7 4 0", 0, 4, 12},
    {16, {"2111. .1112", "6111. .1116", "..... .....", "..... ....."}, "00 01 02 03 10 11 12 13 06 07 08 09 16 17 18 19", "1 1 1", "1 6 3 0 1 0 4 0", 0, 4, 12},
    {17, {"..3.. ..3..", "..116 611..", "....1 1....", "..... ....."}, "02 12 13 14 24 15 25 16 07 17", "1 1 1", "1 6 3 0 1 2 4 0", 0, 4, 12},
    {18, {"....1 1....", "...16 61...", "..4.1 1.4..", "..1.. ..1.."}, "22 32 13 04 05 14 24 15 25 16 27 37", "1 1 2", "1 6 3 0 1 0 4 0", 0, 4, 12},
    {19, {"....1 1....", "...15 51...", ".66.. ..66.", "..1.. ..1.."}, "21 22 32 13 04 05 14 15 16 27 37 28", "1 1 4", "1 4 3 0 1 0 4 0", 0, 4, 12},
    {20, {}, "", "2 1 1", "", 0, 0, 0},
    {21, {"....1 1....", "...11 11...", ".71.. ..17.", "..1.. ..1.."}, "21 22 32 13 04 05 14 15 16 27 37 28", "1 1 1", "1 5 3 0 1 2 4 5", 0, 4, 12},
    {22, {"1.... ....2", "2111. .7121", ".2... ...1.", "..... ....."}, "00 10 11 21 12 13 16 17 18 28 09 19", "1 1 1", "1 5 3 0 1 0 4 5", 0, 5, 12},
    {23, {"....1 1....", "...13 71...", "..7.1 1.3..", "..1.. ..1.."}, "22 32 13 04 05 14 24 15 25 16 27 37", "1 1 2", "1 6 3 0 1 2 4 5", 0, 4, 12},
    {24, {"....1 1....", "...41 14...", ".71.. ..17.", "..1.. ..1.."}, "21 22 32 13 04 05 14 15 16 27 37 28", "1 1 1", "1 6 3 0 1 0 4 5", 0, 4, 12},
    {25, {"71... ...71", "..11. .11..", "1151. .1511", "..... ....."}, "00 01 12 13 20 21 22 23 26 27 28 29 16 17 08 09", "1 1 2", "1 4 3 0 1 7 4 5", 0, 4, 12},
    {26, {"..711 117..", "...11 11...", "....6 6....", "..... ....."}, "02 03 13 04 14 24 05 15 25 06 16 07", "1 1 1", "1 6 3 0 1 0 4 0", 0, 4, 12},
    {27, {".371. .173.", "...11 11...", "....2 2....", "..... ....."}, "01 02 03 13 14 24 15 25 06 16 07 08", "1 1 1", "1 6 3 0 1 2 4 5", 0, 4, 12},
    {28, {"..71. .17..", "...21 12...", ".4..3 3..3.", "..... ....."}, "21 02 03 13 14 24 15 25 06 16 07 28", "1 1 1", "1 6 3 0 1 0 4 5", 0, 4, 12},
    {29, {"5.71. .17.5", "...21 12...", "....4 3....", "..... ....."}, "00 02 03 13 14 24 15 25 06 16 07 09", "1 1 2", "1 3 0 4 1 2 4 5", 0, 4, 12},
    {30, {}, "", "4 1 1", "", 0, 0, 0},
    {31, {"1...1 1...1", "11..1 1..11", "81.1. .1.18", ".1... ...1."}, "00 10 20 11 21 31 23 04 14 05 15 26 18 28 38 09 19 29", "1 1 1", "1 3 0 4 1 7 4 5", 0, 4, 12},
    {32, {"....1 1....", ".1..2 2..1.", "21.1. .1.12", ".8... ...8."}, "20 11 21 31 23 04 14 05 15 26 18 28 38 29", "1 1 1", "1 3 0 4 1 0 4 5", 0, 4, 12},
    {33, {".1..3 3..1.", ".11.3 3.11.", ".811. .118.", "..1.. ..1.."}, "01 11 21 12 22 32 23 04 14 05 15 26 17 27 37 08 18 28", "2 1 1", "1 3 0 4 1 2 4 5", 0, 4, 12},
    {34, {"..4.. ...4.", "..8.1 1..8.", "..4.1 1..4.", "...1. .1..."}, "02 12 22 33 14 24 15 25 36 08 18 28", "1 1 1", "1 3 0 4 1 0 4 5", 0, 4, 12},
    {35, {"....1 1....", "...81 18...", "..1.. ..1..", ".5... ...5."}, "31 22 13 04 05 16 27 38 14 15", "1 2 1", "1 3 0 4 1 7 4 5", 0, 3, 12},
    {36, {"....1 1....", "...81 18...", ".16.1 1.61.", ".6... ...6."}, "31 21 22 13 04 05 16 27 38 28 14 15 24 25", "1 2 1", "1 3 0 4 1 0 4 0", 0, 4, 12},
    {37, {".7... ...7.", ".17.1 1.71.", "...81 18...", "....1 1...."}, "01 11 12 23 34 35 26 17 08 18 24 25 14 15", "1 1 3", "1 3 0 4 1 2 4 5", 0, 4, 12},
    {38, {"..... ...3.", "..1.1 1.12.", "..181 181..", "....3 2...."}, "12 22 23 34 35 26 17 27 08 18 24 25 14 15", "1 1 1", "1 3 0 4 1 0 4 5", 0, 4, 12},
    {39, {"2...1 1....", "34..2 8....", "85.7. .....", ".6... ....."}, "00 10 20 11 21 31 23 04 14 05 15", "4 1 1", "1 3 0 4 1 2 4 0", 0, 4, 12},
    {40, {}, "", "4 1 1", "", 0, 0, 0},
    {41, {"..11. .11..", "...11 91...", ".1..9 1..1.", "..... ....."}, "21 02 03 13 14 24 15 25 06 16 07 28", "1 1 1", "1 6 3 0 1 2 4 5", 0, 4, 12},
    {42, {".211. .112.", ".2.11 91.2.", ".2..9 1..2.", ".2... ...2."}, "21 11 01 31 02 03 13 14 24 15 25 06 16 07 28 18 08 38", "1 1 1", "1 6 3 0 1 0 4 5", 0, 4, 12},
    {43, {"..119 911.3", "..311 31..3", "..3.3 1...3", "..... ....."}, "02 12 22 03 13 14 24 04 15 25 05 06 16 07 09 19 29", "1 1 2", "1 6 3 0 1 2 4 5", 0, 4, 12},
    {44, {"..119 911..", "...11 41...", "4...4 1...4", "4.... ....4"}, "30 20 02 03 13 14 24 04 15 25 05 06 16 07 39 29", "5 1 1", "1 6 3 0 1 0 4 5", 0, 4, 12},
    {45, {".5511 1155.", "..591 195..", "..... .....", "..... ....."}, "01 02 03 04 05 06 07 08 12 13 14 15 16 17", "5 1 1", "1 5 3 0 1 7 4 1", 0, 4, 12},
    {46, {".6619 9166.", ".9... ...6.", ".6... ...6.", ".6... ...6."}, "01 02 03 04 05 06 07 08 11 21 31 18 28 38", "6 1 1", "1 6 3 0 1 2 4 0", 0, 4, 12},
    {47, {"..... .....", ".7719 9177.", ".1..1 1..1.", "....1 1...."}, "11 12 13 14 15 16 17 18 21 28 24 34 25 35", "6 5 1", "1 6 3 0 1 2 4 5", 0, 4, 12},
    {48, {".8119 9118.", ".1... ...1.", ".1... ...1.", ".1311 1131."}, "01 02 03 04 05 06 07 08 11 18 21 28 31 32 33 34 35 36 37 38", "2 6 5", "1 6 3 0 1 2 4 5", 0, 4, 12},
    {49, {"..123 456..", "..789 123..", "..312 456..", "..789 123.."}, "02 03 04 05 06 07 12 13 14 15 16 17 32 33 34 35 36 37 22 23 24 25 26 27", "1 1 1", "1 4 3 0 1 7 4 0", 0, 4, 12},
    // The last boss's extras are level 49's, whether the level is reached
    // in place from 49 or built anew from a saved game.
    {50, {}, "", "1 1 1", "", 0, 0, 0},
};

// Searches by number, so the table's order does not matter, but of two entries with the same
// number only the first would be used. Numbers such as 0 or 51 give null.
const LevelTable* tableOf(int level)
{
    for (const LevelTable& entry : LEVELS)
        if (entry.level == level)
            return &entry;
    return nullptr;
}

// The kind in a cell of a table row ("." is 0); columns 5 to 9 follow a space.
int kindAt(const LevelTable& table, int row, int column)
{
    // The + 1 steps over the space. In level 2's row 1, "2122. .2212", column 8 reads index 9 and
    // gives kind 1; without the step, column 5 would read the space itself.
    char cell = table.rows[row][column < 5 ? column : column + 1];
    return cell == '.' ? 0 : cell - '0';
}

// The digits of a list such as "1 4 3"; returns how many were written.
int readDigits(const char* text, int* out, int capacity)
{
    // Each digit stands alone, so "14" would read as 1 and 4, not fourteen. Slots past the
    // returned count keep their old contents, and digits past the capacity are ignored.
    int count = 0;
    for (const char* c = text; *c && count < capacity; ++c)
        if (*c >= '0' && *c <= '9')
            out[count++] = *c - '0';
    return count;
}

void appendFormation(const LevelTable& table)
{
    // Each cell takes three characters, two digits and a space. An empty order ends at the first
    // test, before its second character is read.
    for (const char* c = table.order; c[0] && c[1]; c += 3) {
        int row = c[0] - '0';
        int column = c[1] - '0';
        gFormation.push_back({kindAt(table, row, column), row, column});
        // The last pair has no space after it: stepping on by three would jump over the terminator
        // and read past the string.
        if (!c[2])
            break;
    }
}

void writeExtraKinds(const LevelTable& table)
{
    int count = readDigits(table.extras, gExtraKinds, EXTRA_KIND_SLOTS);
    if (count == 0)
        return;
    // Index of the last slot just written. After level 3's "1 1 2" this is 2; level 4's "1" then
    // makes it 0, while slots 1 and 2 still hold 1 and 2.
    gExtraKindLast = count - 1;
    gExtraKindCursor = 0;
}

void writeDrops(const LevelTable& table)
{
    int count = readDigits(table.drops, gDropList, DROP_LIST_SLOTS);
    if (count == 0)
        return;
    // The list may be shorter than the one before it, so the wrap index must change with it: level
    // 3's six digits give 5, level 4's seven give 6.
    gDropWrap = count - 1;
    gDropCursor = table.firstCursor;
    gDropStride = table.stride;
    gDropMax = table.maximum;
}

int shotsPerVolley(int level)
{
    // Level 40 gets 1 here, which `defineLevel` then overrides; level 50 gets its 2 from the line
    // below, as do 47 to 49.
    if (level == 10 || level == 20 || level == 30)
        return 2;
    return level > 46 ? 2 : 1;
}

} // namespace

// During an in-place advance this runs for the next level while gLevel still holds the current
// one, so everything below must use the parameter, not gLevel.
void defineLevel(int level)
{
    // gLiveEnemyCount is not touched here; `resetLevelDefinition` does zero it.
    gPowerupsCollected = 0;
    gPowerupsDropped = 0;
    gSpawnedEnemyCount = 0;
    if (level == -1)
        level = gLevel;
    // `appendFormation` only adds, so the old cells must go first. A boss level then stays empty,
    // and `stepPlaceFormation` finishes at once.
    gFormation.clear();

    // Four seconds less 5/90 of a second per level, at least one second: level 18 gives 4 - 1 = 3
    // seconds' worth of ticks. The floor would first matter at level 54.
    gDiveInterval = std::max(4 * gTicksPerSecond - level * (5 * gTicksPerSecond / 90), gTicksPerSecond);
    // Six seconds less 3/100 of a second per level: level 50 gives 6 - 1.5 = 4.5 seconds' worth of
    // ticks, still well above the floor of two.
    gShotDelayBound = std::max(6 * gTicksPerSecond - level * (3 * gTicksPerSecond / 100), 2 * gTicksPerSecond);
    gEnemyLaserSpeed = 12.0f;
    gShotsPerVolley = shotsPerVolley(level);
    gMissileSpeed = 3.0f;
    gMissileTurnRate = 2.0f;
    gBossLevel = false;

    // Must follow the general values above, which would otherwise overwrite the 16 shots and the
    // faster laser.
    if (level == 40) {
        gShotsPerVolley = 16;
        gEnemyLaserSpeed = 16.0f;
    }
    if (const LevelTable* table = tableOf(level)) {
        appendFormation(*table);
        writeExtraKinds(*table);
        // A boss level keeps the drop list, cursor, stride and maximum of the level defined
        // before, though its count of dropped power-ups has restarted at zero. The flag is set
        // only for numbers in the table, so 60 would not raise it.
        if (isBossLevel(level))
            gBossLevel = true;
        else
            writeDrops(*table);
    }
    // The first dive waits five seconds' worth of ticks, longer than the interval of any level in
    // the table.
    gDiveCountdown = 5 * gTicksPerSecond;
}

// Also clears what `defineLevel` can leave standing. Level 1 has no extras of its own, so without
// this it would take over those of the level defined last.
void resetLevelDefinition()
{
    gFormation.clear();
    gDiveInterval = 0;
    gDiveCountdown = 0;
    gShotDelayBound = 0;
    gShotsPerVolley = 1;
    gEnemyLaserSpeed = 12;
    gMissileSpeed = 3;
    gMissileTurnRate = 2;
    gBossLevel = false;
    std::fill(std::begin(gExtraKinds), std::end(gExtraKinds), 0);
    gExtraKindCursor = 0;
    gExtraKindLast = 0;
    std::fill(std::begin(gDropList), std::end(gDropList), 0);
    gDropCursor = 0;
    gDropWrap = 0;
    gDropMax = 0;
    gDropStride = 0;
    gPowerupsDropped = 0;
    gPowerupsCollected = 0;
    gSpawnedEnemyCount = 0;
    gLiveEnemyCount = 0;
}
