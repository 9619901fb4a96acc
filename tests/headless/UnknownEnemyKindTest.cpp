// An enemy kind number that no kind answers to is told, never passed over:
// play writes it to the engine log, and under the tests it fails the running
// test, so that a kind left out of a table shows wherever it is met.

#include "app/FormationGrid.h"
#include "app/LevelState.h"
#include "objects/ObjectBase.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/UnknownEnemyKinds.h"

#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

using TestSupport::LogCapture;
using TestSupport::UnknownKindsExpected;

namespace {

const int PAST_THE_LAST = ENEMY_KIND_COUNT + 1;

// Readiness depends on the level; the level is given back afterwards.
class UnknownEnemyKind : public TestSupport::HeadlessTest {
protected:
    void TearDown() override { gLevel = levelBefore; }

    int levelBefore = gLevel;
};

} // namespace

TEST_F(UnknownEnemyKind, IsReportedInTheLogAndNeverReady)
{
    gLevel = 49;
    LogCapture log;
    UnknownKindsExpected unknown;
    for (int kind : {PAST_THE_LAST, -1, KIND_BOSS})
        EXPECT_FALSE(enemyKindReady(kind)) << kind;
    EXPECT_EQ(unknown.kinds(), (std::vector<int>{PAST_THE_LAST, -1, KIND_BOSS}));
    EXPECT_EQ(log.count("Enemy kind " + std::to_string(PAST_THE_LAST) +
                        " is unknown: no enemy of it comes into play"), 1);
}

// No kind (0) and every kind up to the count are known on every level,
// whether or not their pools are ready there.
TEST_F(UnknownEnemyKind, NoneAmongTheKindsUpToTheCountAndNoKind)
{
    UnknownKindsExpected unknown;
    for (int level : {1, 21, 31, 41}) {
        gLevel = level;
        for (int kind = 0; kind <= ENEMY_KIND_COUNT; ++kind)
            enemyKindReady(kind);
    }
    EXPECT_EQ(unknown.kinds(), std::vector<int>{});
}

TEST_F(UnknownEnemyKind, FailsTheRunningTestUnderTheTests)
{
    EXPECT_NONFATAL_FAILURE(enemyKindReady(PAST_THE_LAST),
                            "enemy kind " + std::to_string(PAST_THE_LAST) + " was reported unknown");
}
