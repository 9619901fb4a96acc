/*
 * Checks what defineLevel writes into the level globals: the tuning worked out from the level
 * number, the formation, the extra enemy kinds and the drop list. The tests call it directly and
 * read the globals back. Those globals outlive each call, and some levels leave part of them as it
 * was, so several tests define one level just to prepare the next. Kind readiness depends on
 * gLevel, which the tests set by hand.
 */
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "objects/EnemyKind.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// The tuning that follows from the level number, for every level.
TEST(LevelDefinition, TuningFormulasHoldForEveryLevel)
{
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Cleared first, so that the 300 expected below must come from this call and not from the
        // level before.
        gDiveCountdown = 0;
        defineLevel(level);
        // Each level takes 10/3 off the dive interval and 1.8 off the shot delay: level 30 gives
        // 240 - 100 = 140 and 360 - 54 = 306.
        EXPECT_NEAR(gDiveInterval, 240 - level * 10.0f / 3, 1e-3);
        EXPECT_NEAR(gShotDelayBound, 360 - 1.8f * level, 1e-3);
        EXPECT_FLOAT_EQ(gDiveCountdown, 300);
        EXPECT_FLOAT_EQ(gMissileSpeed, 3);
        EXPECT_FLOAT_EQ(gMissileTurnRate, 2);
        EXPECT_EQ(gBossLevel, isBossLevel(level));
        // Level 40 has to be tested first, as it is a multiple of ten too and would otherwise get
        // 2. Level 46 still gives 1, level 47 gives 2.
        int volley = level == 40 ? 16 : (level % 10 == 0 || level > 46) ? 2 : 1;
        EXPECT_EQ(gShotsPerVolley, volley);
        EXPECT_FLOAT_EQ(gEnemyLaserSpeed, level == 40 ? 16 : 12);
        EXPECT_EQ(gFormation.empty(), level % 10 == 0);
    }
}

TEST(LevelDefinition, SampleValuesOfTheTable)
{
    struct Case {
        int level;
        float diveInterval, shotDelay;
        int volley;
        float laserSpeed;
    };
    const Case cases[] = {{1, 236.67f, 358.2f, 1, 12}, {10, 206.67f, 342.0f, 2, 12},
                          {40, 106.67f, 288.0f, 16, 16}, {46, 86.67f, 277.2f, 1, 12},
                          {47, 83.33f, 275.4f, 2, 12}, {49, 76.67f, 271.8f, 2, 12}};
    for (const Case& c : cases) {
        defineLevel(c.level);
        EXPECT_NEAR(gDiveInterval, c.diveInterval, 0.01) << c.level;
        EXPECT_NEAR(gShotDelayBound, c.shotDelay, 0.01) << c.level;
        EXPECT_EQ(gShotsPerVolley, c.volley) << c.level;
        EXPECT_FLOAT_EQ(gEnemyLaserSpeed, c.laserSpeed) << c.level;
    }
    // Level 49 was defined last and left a volley of 2, so the 1 shows that an ordinary level sets
    // it back.
    defineLevel(41);
    EXPECT_EQ(gShotsPerVolley, 1);
    EXPECT_EQ(gFormation.size(), 12u);
}

// Every formation names each occupied cell exactly once, with a kind whose
// pool is ready on that level and big enough for the cells it fills.
TEST(LevelDefinition, EveryFormationFitsTheGridAndThePools)
{
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // enemyKindReady takes only the kind and answers for gLevel, so this must match the level
        // being defined.
        gLevel = level;
        defineLevel(level);
        std::set<int> cells;
        std::map<int, int> perKind;
        for (const CFormationEntry& entry : gFormation) {
            ASSERT_GE(entry.row, 0);
            ASSERT_LT(entry.row, FORMATION_ROWS);
            ASSERT_GE(entry.column, 0);
            ASSERT_LT(entry.column, FORMATION_COLUMNS);
            // Row and column make one number, row 1 column 9 being 19, which is unique as long as
            // a row has at most ten columns.
            EXPECT_TRUE(cells.insert(entry.row * 10 + entry.column).second) << "cell used twice";
            EXPECT_TRUE(enemyKindReady(entry.kind)) << "kind " << entry.kind;
            perKind[entry.kind] += 1;
        }
        for (auto [kind, count] : perKind)
            EXPECT_LE(count, ENEMY_POOL[kind - 1]) << "kind " << kind;
    }
}

// The later kinds come into play on the first level of a group: blade
// robots from level 21 on, not on level 20.
TEST(LevelDefinition, EachKindIsReadyFromItsFirstLevelOn)
{
    struct Case {
        int kind, firstLevel;
    };
    const Case cases[] = {{KIND_PLAIN, 1}, {KIND_DEFLECTOR, 1}, {KIND_BLADE, 21}, {KIND_HOPPER, 31},
                          {KIND_FLIPPER, 41}};
    for (const Case& c : cases) {
        gLevel = c.firstLevel - 1;
        if (gLevel > 0) {
            EXPECT_FALSE(enemyKindReady(c.kind)) << "kind " << c.kind << " on level " << gLevel;
        }
        gLevel = c.firstLevel;
        EXPECT_TRUE(enemyKindReady(c.kind)) << "kind " << c.kind << " on level " << gLevel;
    }
}

TEST(LevelDefinition, FormationOfLevelOneInPlacementOrder)
{
    defineLevel(1);
    const int order[][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 1},
                            {1, 8}, {2, 8}, {3, 8}, {0, 9}, {1, 9}, {2, 9}};
    ASSERT_EQ(gFormation.size(), 12u);
    for (size_t i = 0; i < gFormation.size(); ++i) {
        EXPECT_EQ(gFormation[i].row, order[i][0]);
        EXPECT_EQ(gFormation[i].column, order[i][1]);
        EXPECT_EQ(gFormation[i].kind, 1);
    }
    defineLevel(49);
    ASSERT_EQ(gFormation.size(), 24u);
    EXPECT_EQ(gFormation[0].kind, 1);  // 02
    EXPECT_EQ(gFormation[5].kind, 6);  // 07
    EXPECT_EQ(gFormation[6].kind, 7);  // 12
    EXPECT_EQ(gFormation[23].kind, 6); // 27
}

TEST(LevelDefinition, ExtraKindsAndDropsAreWrittenOrKept)
{
    defineLevel(9);
    EXPECT_EQ(gExtraKindLast, 2);
    EXPECT_EQ(gExtraKinds[2], 4);
    // Moved off its start so that keeping and resetting can be told apart: level 1 leaves it at 2,
    // level 20 below puts it back to 0.
    gExtraKindCursor = 2;
    defineLevel(1); // keeps the extra kinds of the level before
    EXPECT_EQ(gExtraKinds[2], 4);
    EXPECT_EQ(gExtraKindCursor, 2);
    EXPECT_EQ(gDropWrap, 4);
    EXPECT_EQ(gDropCursor, 1);
    EXPECT_EQ(gDropStride, 7);
    EXPECT_EQ(gDropMax, 5);
    EXPECT_EQ(gDropList[0], 1);
    EXPECT_EQ(gDropList[4], 0);

    defineLevel(13);
    EXPECT_EQ(gDropWrap, 7);
    EXPECT_EQ(gDropList[7], 5);
    gDropCursor = 5;
    defineLevel(20); // a boss level: new extra kinds, drops kept
    EXPECT_EQ(gExtraKinds[0], 2);
    EXPECT_EQ(gExtraKindCursor, 0);
    EXPECT_EQ(gDropCursor, 5);
    EXPECT_EQ(gDropMax, 12);

    defineLevel(40);
    EXPECT_EQ(gExtraKinds[0], 4);
    EXPECT_EQ(gExtraKinds[1], 1);
    EXPECT_EQ(gExtraKindLast, 2);

    // The last boss's extras are level 49's also when no level 49 came
    // before, as on a level 50 built from a saved game.
    gDropCursor = 3;
    // Level 40's extras, starting with 4, are still in place here, so the 1 must have been written
    // by this call.
    defineLevel(50);
    EXPECT_EQ(gExtraKinds[0], 1);
    EXPECT_EQ(gExtraKinds[2], 1);
    EXPECT_EQ(gExtraKindLast, 2);
    EXPECT_EQ(gDropCursor, 3) << "drops kept, as on every boss level";

    // gExtraKindLast is the index of the last entry, not a count: 0 here means one extra kind.
    defineLevel(2);
    EXPECT_EQ(gExtraKindLast, 0);
    EXPECT_EQ(gExtraKinds[0], 1);
}

TEST(LevelDefinition, NumbersOutsideTheTableGetOnlyTheFormulas)
{
    for (int level : {0, 51, -1000, 100000}) {
        // Level 3 leaves a formation behind, so an empty one afterwards proves that the second
        // call cleared it.
        defineLevel(3);
        gPowerupsDropped = 4;
        gSpawnedEnemyCount = 9;
        defineLevel(level);
        EXPECT_TRUE(gFormation.empty()) << level;
        EXPECT_FALSE(gBossLevel) << level;
        EXPECT_EQ(gDropMax, 6) << level;
        EXPECT_EQ(gExtraKindLast, 2) << level;
        EXPECT_EQ(gPowerupsDropped, 0);
        EXPECT_EQ(gSpawnedEnemyCount, 0);
        // The bare formula would fall far below zero at level 100000, so the results are held to a
        // lower bound. At level 51 it comes to 240 - 170 = 70, still above the 60.
        EXPECT_GE(gDiveInterval, 60) << level;
        EXPECT_GE(gShotDelayBound, 120) << level;
    }
}

TEST(LevelDefinition, MinusOneDefinesTheCurrentLevel)
{
    // The argument -1 stands for gLevel, unlike -1000 above, which counts as outside the table.
    gLevel = 16;
    defineLevel(-1);
    EXPECT_EQ(gFormation.size(), 16u);
    EXPECT_EQ(gFormation[0].kind, 2);
}
