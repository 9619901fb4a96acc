/*
 * Checks how queued reinforcements are brought into cells of the formation grid. buildLevel()
 * fills the queue, and spawnInto() then handles one cell per call. Its result is false once the
 * queue has run out, and true even for a call that places nothing; broughtEnemy tells whether an
 * enemy really came. The grid, the reservations and the queue are globals, so the fixture resets
 * the world before each test. A downloaded sequence is given before the queue that uses it is
 * built.
 */
#include "tests/headless/LevelFixture.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/ReinforcementSequences.h"
#include "app/World.h"
#include "objects/Enemies.h"
#include "tests/support/UnknownEnemyKinds.h"

#include <OgreSceneNode.h>

using namespace LevelTest;

namespace {

// A level built without its formation placed: the grid is empty and the
// queue holds the level's reinforcements.
class ReinforcementSpawner : public TestSupport::HeadlessTest {
protected:
    void SetUp() override
    {
        TestSupport::HeadlessTest::SetUp();
        TestSupport::resetWorld();
    }

    // Row-major index, as used by both gFormationGrid and gCellReserved.
    static int cell(int row, int column) { return row * FORMATION_COLUMNS + column; }

    // Returns 0 for an empty cell; the tests expect kinds of 1 and up, so the two cannot be
    // confused.
    static int spawnedKind(int row, int column)
    {
        CTheEnemyBase* enemy = gFormationGrid[cell(row, column)];
        return enemy ? enemy->kind : 0;
    }
};

} // namespace

TEST_F(ReinforcementSpawner, AnEmptyQueueBringsNothing)
{
    buildLevel(1);
    gReinforcementSpawner->clear();
    EXPECT_FALSE(gReinforcementSpawner->spawnInto(0, 0));
    EXPECT_FALSE(gCellReserved[0]);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 0);
}

TEST_F(ReinforcementSpawner, LevelTwoBringsItsKindsInQueueOrderFlyingIn)
{
    buildLevel(2);
    const int expected[] = {1, 1, 1, 2, 1};
    for (int i = 0; i < 5; ++i) {
        // Five calls fill row 1 from column 0 on, so the kinds found in the cells from left to
        // right are the order of the queue.
        EXPECT_TRUE(gReinforcementSpawner->spawnInto(1, i));
        EXPECT_TRUE(gReinforcementSpawner->broughtEnemy);
        EXPECT_EQ(spawnedKind(1, i), expected[i]) << i;
        EXPECT_TRUE(gCellReserved[cell(1, i)]);
        EXPECT_TRUE(gColumnReserved[i]);
    }
    CTheEnemyBase* last = gFormationGrid[cell(1, 4)];
    EXPECT_EQ(last->state, STATE_FLYING_IN);
    EXPECT_EQ(last->node->getParent(), gRootNode);
    EXPECT_EQ(gReinforcementSpawner->lastNode->currentListId, LIST_ACTIVE_COLLIDEABLE);
    // Each of the five calls took one entry, so the level's queue began with 18.
    EXPECT_EQ(gReinforcementQueue.size(), 13u);
}

TEST_F(ReinforcementSpawner, ReservedOrOccupiedCellsKeepTheQueue)
{
    buildLevel(2);
    // A cell held by an enemy placed in it, or by a reinforcement that has
    // arrived, reserves nothing: the enemy in it keeps it.
    CObjectNode* placed = gObjectLists[LIST_ENEMY1]->takeNext();
    // Places an enemy the way the formation does: taken from its pool, activated for row 0, column
    // 5, then moved to the active list. No reservation is made on this path, which leaves
    // occupancy as the one reason to refuse the cell.
    auto* holder = static_cast<CTheEnemyBase*>(placed->collideable());
    holder->activate(0, 5, true, false);
    gActiveCollideables->moveIn(placed);
    ASSERT_FALSE(gCellReserved[cell(0, 5)]);
    size_t length = gReinforcementQueue.size();
    EXPECT_TRUE(gReinforcementSpawner->spawnInto(0, 5)) << "occupied, not reserved";
    EXPECT_FALSE(gReinforcementSpawner->broughtEnemy);
    EXPECT_EQ(gReinforcementQueue.size(), length);
    EXPECT_EQ(gFormationGrid[cell(0, 5)], holder);

    ASSERT_TRUE(gReinforcementSpawner->spawnInto(2, 3));
    length = gReinforcementQueue.size();
    EXPECT_TRUE(gReinforcementSpawner->spawnInto(2, 3)) << "occupied";
    EXPECT_FALSE(gReinforcementSpawner->broughtEnemy);
    // Emptying the cell by hand leaves its reservation in place, so this call is refused for the
    // reservation and not for an occupant.
    gFormationGrid[cell(2, 3)] = nullptr; // reserved, on its way
    EXPECT_TRUE(gReinforcementSpawner->spawnInto(2, 3));
    EXPECT_EQ(gReinforcementQueue.size(), length);
    EXPECT_TRUE(gReinforcementSpawner->spawnInto(7, 3)) << "no such row";
    // Without a range check this would be index 0 * FORMATION_COLUMNS - 1 = -1, before the start
    // of the grid.
    EXPECT_TRUE(gReinforcementSpawner->spawnInto(0, -1)) << "no such column";
    EXPECT_EQ(gReinforcementQueue.size(), length);
}

TEST_F(ReinforcementSpawner, PlaceholdersTakeTheDownloadedSequenceInOrder)
{
    giveSequence(3, {4, 2, 1});
    buildLevel(3);
    EXPECT_EQ(gReinforcementQueue.size(), 29u);
    gReinforcementSpawner->spawnInto(0, 0);
    gReinforcementSpawner->spawnInto(0, 1);
    gReinforcementSpawner->spawnInto(0, 2);
    EXPECT_EQ(spawnedKind(0, 0), 4);
    EXPECT_EQ(spawnedKind(0, 1), 2);
    EXPECT_EQ(spawnedKind(0, 2), 1);
}

// Downloaded values are not trusted: a kind out of range (reported as
// unknown), or one whose pool was not made ready for the level, and
// placeholders past the end of a short sequence are dropped without holding
// their cell or column.
TEST_F(ReinforcementSpawner, BadOrShortSequencesNeitherCrashNorLockCells)
{
    // The first five values are dropped, one per column below, and the 2 at the end shows that the
    // sequence goes on after bad values.
    giveSequence(4, {0, 12, -3, 7, 9, 2});
    buildLevel(4);
    TestSupport::UnknownKindsExpected unknown;
    for (int column = 0; column < 5; ++column) {
        EXPECT_TRUE(gReinforcementSpawner->spawnInto(0, column));
        EXPECT_FALSE(gReinforcementSpawner->broughtEnemy) << column;
        EXPECT_FALSE(gCellReserved[cell(0, column)]) << column;
        EXPECT_FALSE(gColumnReserved[column]) << column;
    }
    // 12 and -3 are reported as unknown; 0, 7 and 9 are dropped without such a report.
    EXPECT_EQ(unknown.kinds(), (std::vector<int>{12, -3}));
    // 29 placeholders less the five dropped.
    EXPECT_EQ(gReinforcementQueue.size(), 24u) << "dropped, not queued again";
    gReinforcementSpawner->spawnInto(0, 5);
    EXPECT_EQ(spawnedKind(0, 5), 2);
    // The sequence is used up: the rest of the queue drains without effect.
    int calls = 0;
    // A call that drops an entry still returns true, so the loop runs until the queue is empty.
    // The bound of 100 ends it should entries ever be put back.
    while (gReinforcementSpawner->spawnInto(1, calls % 10) && calls < 100)
        ++calls;
    // The call for column 5 took one of the 24, and the last call, which finds the queue empty, is
    // not counted.
    EXPECT_EQ(calls, 23);
    EXPECT_TRUE(gReinforcementQueue.empty());
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 1);
}

TEST_F(ReinforcementSpawner, ALevelWithoutSequenceDrainsItsPlaceholders)
{
    // Sequences are globals, so one given by an earlier test is removed here.
    gReinforcementSequences[6].reset();
    buildLevel(6);
    int calls = 0;
    while (gReinforcementSpawner->spawnInto(calls % 4, calls % 10) && calls < 100)
        ++calls;
    // One call for each of the level's 29 placeholders; none of them leaves a reservation behind.
    EXPECT_EQ(calls, 29);
    for (bool reserved : gCellReserved)
        EXPECT_FALSE(reserved);
}

TEST_F(ReinforcementSpawner, AKindWithEveryEnemyInPlayComesLater)
{
    giveSequence(3, std::vector<int>(20, 3)); // kind 3 has a pool of 10
    buildLevel(3);
    // i / 10 is 0 throughout, so the ten enemies fill row 1, columns 0 to 9, and use up the pool.
    for (int i = 0; i < 10; ++i)
        gReinforcementSpawner->spawnInto(i / 10 + 1, i % 10);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY, 3), 10);
    size_t length = gReinforcementQueue.size();
    // The eleventh finds no free enemy. Its entry goes to the back of the queue with its kind, so
    // the length stays the same and the cell stays free for another entry.
    EXPECT_TRUE(gReinforcementSpawner->spawnInto(3, 0));
    EXPECT_FALSE(gReinforcementSpawner->broughtEnemy);
    EXPECT_FALSE(gCellReserved[cell(3, 0)]);
    EXPECT_EQ(gReinforcementQueue.size(), length);
    EXPECT_EQ(gReinforcementQueue.back().kind, 3);
}

// During an in-place advance the queue belongs to the level being entered.
TEST_F(ReinforcementSpawner, AnAdvanceFillsTheNextLevelsCells)
{
    giveSequence(3, {5});
    buildLevel(2);
    // Replaces level 2's queue while level 2 is still the built one. The flags below make the
    // spawner take its kinds from level 3's sequence, whose one value is 5.
    buildReinforcementQueue(3);
    gLevelAdvancing = true;
    gNextLevel = 3;
    gNextLevelInGroup = 3;
    gReinforcementSpawner->spawnInto(0, 0);
    EXPECT_EQ(spawnedKind(0, 0), 5);
    // These globals outlive the test, so the advance is ended by hand.
    gLevelAdvancing = false;
    gNextLevel = -1;
}

TEST_F(ReinforcementSpawner, ClearFreesEveryCellAndColumn)
{
    buildLevel(2);
    // Two cells far apart, so that clear() has reservations to free in different rows and columns.
    gReinforcementSpawner->spawnInto(0, 0);
    gReinforcementSpawner->spawnInto(3, 9);
    gReinforcementSpawner->clear();
    EXPECT_TRUE(gReinforcementQueue.empty());
    for (bool reserved : gCellReserved)
        EXPECT_FALSE(reserved);
    for (bool reserved : gColumnReserved)
        EXPECT_FALSE(reserved);
}

// Every gDropStride-th activated enemy carries the next power-up of the
// drop list, up to gDropMax; entry 0 only while the cursor starts there.
TEST_F(ReinforcementSpawner, CarriersFollowTheDropList)
{
    buildLevel(1);
    std::vector<int> drops;
    for (int n = 1; n <= 40; ++n) {
        CObjectNode* node = gObjectLists[LIST_ENEMY1]->takeNext();
        auto* enemy = static_cast<CTheEnemyBase*>(node->collideable());
        enemy->activate(n % 4, n % 10, true, false);
        gActiveCollideables->moveIn(node);
        // A negative dropKind means the enemy carries nothing; 0 is a real power-up, as the
        // expected lists show.
        if (enemy->dropKind >= 0)
            drops.push_back(enemy->dropKind);
        if (n == 30)
            break;
    }
    EXPECT_EQ(drops, (std::vector<int>{2, 3, 4, 0}));

    giveSequence(3, {1});
    buildLevel(3);
    drops.clear();
    for (int n = 1; n <= 30; ++n) {
        CObjectNode* node = gObjectLists[LIST_ENEMY1]->takeNext();
        auto* enemy = static_cast<CTheEnemyBase*>(node->collideable());
        // All thirty go to the same cell, as the drop list counts activations and not places in
        // the grid.
        enemy->activate(0, 0, true, false);
        gActiveCollideables->moveIn(node);
        if (enemy->dropKind >= 0)
            drops.push_back(enemy->dropKind);
    }
    EXPECT_EQ(drops, (std::vector<int>{1, 4, 3, 6, 0, 1})) << "at most 6 on level 3";
}
