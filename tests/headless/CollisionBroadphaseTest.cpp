/*
 * Checks which objects the collision pass reports as touching, and by whom. Each test puts pooled
 * objects into the active list at chosen places, runs one pass and reads the hit flags and
 * partners it left on them. The pass sorts objects into the leaves of a fixed tree split by depth
 * and x, so some cases lie across its splits. The active list and the pools are shared globals, so
 * the list is emptied after each test and between scenarios within one.
 */
#include "tests/support/HeadlessWorld.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/Bosses.h"
#include "objects/CollisionBroadphase.h"
#include "objects/Enemies.h"
#include "objects/Laser.h"
#include "objects/Missile.h"

namespace {

// Objects from the real pools, placed by hand in an empty field whose far
// edge is at depth 1000.
class CollisionBroadphase : public TestSupport::HeadlessTest {
protected:
    void SetUp() override
    {
        TestSupport::HeadlessTest::SetUp();
        TestSupport::resetWorld();
        // Depth in the tree is counted from this edge, so a split at 300 lies at z = 1300. The
        // play height of 50 puts the height limit tested below at 70.
        gFieldZMin = 1000;
        gPlayHeight = 50;
    }
    void TearDown() override
    {
        // Each return takes the head off the list, which is what ends the loop. Tests also call
        // this midway to start a new scenario on an empty field.
        while (gActiveCollideables->head)
            returnHome(gActiveCollideables->head);
    }

    static CCollideableObject* place(int listId, float x, float y, float z, float half = 5)
    {
        CObjectNode* node = gObjectLists[listId]->takeNext();
        CCollideableObject* object = node->collideable();
        object->position[0] = x;
        object->position[1] = y;
        object->position[2] = z;
        // The same half size on every axis makes a cube: the default of 5 reaches 5 units each
        // way.
        for (float& h : object->halfSize)
            h = half;
        // Pooled objects keep what their last use left on them, so old contact flags must go
        // before the pass runs.
        object->hit = false;
        object->dead = false;
        object->hitBy = nullptr;
        gActiveCollideables->moveIn(node);
        return object;
    }
};

} // namespace

TEST_F(CollisionBroadphase, TheTreeSplitsDepthThenX)
{
    ASSERT_FALSE(gBroadphaseRoot->isLeaf);
    EXPECT_FLOAT_EQ(gBroadphaseRoot->split, 300);
    EXPECT_FALSE(gBroadphaseRoot->splitsX);
    EXPECT_FLOAT_EQ(gBroadphaseRoot->low->split, 150);
    EXPECT_FLOAT_EQ(gBroadphaseRoot->high->split, 450);
    CSplitNode* xSplit = gBroadphaseRoot->high->low;
    EXPECT_TRUE(xSplit->splitsX);
    EXPECT_FLOAT_EQ(xSplit->split, 400);
    // The leaves are numbered from the low side. Reading low as 0 and high as 1, the path high,
    // low, low is binary 100, leaf 4, and high, high, high is 111, leaf 7.
    EXPECT_EQ(xSplit->low->bucket, gBroadphaseBuckets[4]);
    EXPECT_EQ(gBroadphaseRoot->high->high->high->bucket, gBroadphaseBuckets[7]);
}

TEST_F(CollisionBroadphase, TouchingBoxesMeetAndSeparatedOnesDoNot)
{
    // With half sizes of 5, a ends at x = 105 where b begins, and b ends at 115 while c begins at
    // 115.01. The hundredth is enough to keep c out.
    CCollideableObject* a = place(LIST_LASERS, 100, 50, 1100);
    CCollideableObject* b = place(LIST_LASERS, 110, 50, 1100); // edges meet exactly
    CCollideableObject* c = place(LIST_LASERS, 120.01f, 50, 1100);
    gCollisionBroadphase->runPass();
    EXPECT_TRUE(a->hit);
    EXPECT_TRUE(b->hit);
    EXPECT_EQ(a->hitBy, b);
    EXPECT_EQ(a->hitByCategory, CATEGORY_LASER);
    EXPECT_FALSE(c->hit);
}

TEST_F(CollisionBroadphase, OnlyObjectsBelowTheHeightLimitTakePartExceptBigBosses)
{
    // The limit is 70, and 70 itself is already out. The fourth shot is below it at 69 and
    // overlaps the third, but stays unhit because its only possible partner takes no part.
    CCollideableObject* low = place(LIST_LASERS, 300, 69.9f, 1200);
    CCollideableObject* lowPartner = place(LIST_LASERS, 300, 69.9f, 1200);
    CCollideableObject* high = place(LIST_LASERS, 500, 70, 1200);
    CCollideableObject* highPartner = place(LIST_LASERS, 500, 69, 1200, 6);
    gCollisionBroadphase->runPass();
    EXPECT_TRUE(low->hit && lowPartner->hit);
    EXPECT_FALSE(high->hit);
    EXPECT_FALSE(highPartner->hit);

    TearDown();
    CCollideableObject* boss = gBosses[0];
    gActiveCollideables->moveIn(gBossNodes[0]);
    boss->position[0] = 400;
    boss->position[1] = 300;
    boss->position[2] = 1300;
    // At height 300 the boss's centre is far above the limit, but with a half height of 300 its
    // box reaches down to 0 and takes in the shot at 50.
    for (float& h : boss->halfSize)
        h = 300;
    boss->hit = false;
    boss->dead = false; // a boss fought before may have fallen
    CCollideableObject* shot = place(LIST_LASERS, 400, 50, 1300);
    gCollisionBroadphase->runPass();
    EXPECT_TRUE(boss->hit);
    EXPECT_TRUE(shot->hit);

    TearDown();
    // The same place and size as the first boss, so only the height filter can make the
    // difference.
    CCollideableObject* walker = gBosses[4]; // kind 5 is filtered like the others
    gActiveCollideables->moveIn(gBossNodes[4]);
    walker->position[0] = 400;
    walker->position[1] = 300;
    walker->position[2] = 1300;
    for (float& h : walker->halfSize)
        h = 300;
    walker->hit = false;
    shot = place(LIST_LASERS, 400, 50, 1300);
    gCollisionBroadphase->runPass();
    EXPECT_FALSE(walker->hit);
    EXPECT_FALSE(shot->hit);
}

TEST_F(CollisionBroadphase, DeadObjectsAndBoxesAcrossSplitsAreHandled)
{
    CCollideableObject* dead = place(LIST_LASERS, 200, 50, 1050);
    dead->dead = true;
    CCollideableObject* alive = place(LIST_LASERS, 200, 50, 1050);
    // On the depth split at 300 and the x split at 400: four leaves.
    CCollideableObject* wide = place(LIST_MISSILES, 400, 50, 1300, 20);
    // The wide box covers x 380 to 420 and depth 280 to 320, on both sides of both splits. The two
    // shots sit in opposite leaves and do not touch each other, so each can only have been hit by
    // the wide one.
    CCollideableObject* nearSide = place(LIST_LASERS, 410, 50, 1315);
    CCollideableObject* farSide = place(LIST_LASERS, 390, 50, 1285);
    gCollisionBroadphase->runPass();
    EXPECT_FALSE(dead->hit);
    EXPECT_FALSE(alive->hit);
    EXPECT_TRUE(nearSide->hit);
    EXPECT_TRUE(farSide->hit);
    EXPECT_TRUE(wide->hit);
}

TEST_F(CollisionBroadphase, TheLastPartnerMetIsKept)
{
    // Inserted in list order, newest first: the enemy meets the shot's
    // entry after the shot was inserted.
    CCollideableObject* shot = place(LIST_LASERS, 600, 50, 1500);
    CObjectNode* enemyNode = gObjectLists[LIST_ENEMY1]->takeNext();
    CCollideableObject* enemy = enemyNode->collideable();
    enemy->position[0] = 600;
    enemy->position[1] = 50;
    enemy->position[2] = 1500;
    for (float& h : enemy->halfSize)
        h = 5;
    enemy->dead = enemy->hit = false;
    gActiveCollideables->moveIn(enemyNode);
    CCollideableObject* target = place(LIST_LASERS, 600, 50, 1500);
    // The pass takes target, enemy, shot. The enemy meets the target first, then the shot meets
    // both and replaces the enemy as the target's partner. The shot itself meets the target before
    // the enemy, so the enemy is the one it keeps.
    gCollisionBroadphase->runPass();
    EXPECT_EQ(target->hitByCategory, CATEGORY_LASER) << "met the shot last";
    EXPECT_EQ(target->hitBy, shot);
    EXPECT_EQ(shot->hitBy, enemy);
    EXPECT_EQ(shot->hitByCategory, CATEGORY_ENEMY);
}
