/*
 * Checks how pooled objects travel between their home lists and the two active lists. A pool's
 * takeNext offers a free node, moveIn links it into an active list, and a walk over that list
 * updates the objects and sends the finished or dead ones home. The lists, the ship and the
 * barrier are globals shared by the tests, so the world is reset before each one, and some tests
 * also undo their own changes. The last test covers an update that empties the list while it is
 * being walked.
 */
#include "app/Activity.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "objects/Hero.h"
#include "tests/support/GameWorld.h"

#include <map>

using namespace TestSupport;

namespace {

class ObjectLists : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
    }
};

// An activity whose update marks it finished, so the walk sends it home.
CObjectNode* takeActivity()
{
    // takeNext leaves the node in its pool; it is moveIn that takes it out. The result is not
    // checked for null here, so a caller must not ask for more than the pool holds.
    CObjectNode* node = gObjectLists[LIST_ACTIVITIES]->takeNext();
    gActiveNonCollideables->moveIn(node);
    return node;
}

} // namespace

TEST_F(ObjectLists, PoolsHaveTheirSizesAndEveryNodeIsInTheListItNames)
{
    // Ids that are missing here must have no list at all, except the two active lists, which exist
    // but start empty.
    const std::map<int, int> sizes = {
        {LIST_HERO, 1}, {LIST_ENEMY1, 30}, {LIST_ENEMY1 + 1, 14}, {LIST_ENEMY1 + 2, 10},
        {LIST_ENEMY1 + 3, 10}, {LIST_ENEMY1 + 4, 10}, {LIST_ENEMY1 + 5, 14},
        {LIST_ENEMY1 + 6, 10}, {LIST_ENEMY1 + 7, 10}, {LIST_ENEMY9, 10}, {LIST_BOSSES, 5},
        {LIST_LASERS, 200}, {LIST_POWERUPS, 20}, {LIST_ACTIVITIES, 100}, {LIST_PARTICLES, 500},
        {LIST_LIGHTS, 3}, {LIST_PIECES, 10}, {LIST_SHIELD, 1}, {LIST_MISSILES, 3},
        {LIST_EMITTERS, 30}, {LIST_BONUSES, 20},
    };
    for (int id = 0; id < LIST_COUNT; ++id) {
        CObjectList* list = gObjectLists[id];
        bool pool = sizes.count(id) > 0;
        bool active = id == LIST_ACTIVE_COLLIDEABLE || id == LIST_ACTIVE_NONCOLLIDEABLE;
        ASSERT_EQ(list != nullptr, pool || active) << "list " << id;
        if (!list)
            continue;
        EXPECT_EQ(list->countNodes(), pool ? sizes.at(id) : 0) << "list " << id;
        for (CObjectNode* node = list->head; node; node = node->next) {
            // A node names both the list it is in and the one it returns to; at rest the two
            // agree.
            EXPECT_EQ(node->currentListId, id);
            EXPECT_EQ(node->homeListId, id);
            if (node->next) {
                EXPECT_EQ(node->next->prev, node);
            }
        }
    }
    // The cast turns the ship's pointer into the base pointer that the node stores, so that like
    // is compared with like.
    EXPECT_EQ(gHeroNode->object, static_cast<CCollideableObject*>(gHero));
    EXPECT_EQ(gHero->id, 0) << "the ship is the first collideable made";
    EXPECT_EQ(gBossCount, 5);
    for (int i = 0; i < BOSS_COUNT; ++i)
        EXPECT_EQ(gBossNodes[i]->homeListId, LIST_BOSSES);
}

TEST_F(ObjectLists, TakeNextWrapsAndAnEmptyPoolGivesNothing)
{
    CObjectList* activities = gObjectLists[LIST_ACTIVITIES];
    CObjectNode* first = nullptr;
    for (int i = 0; i < ACTIVITY_POOL; ++i) {
        CObjectNode* node = takeActivity();
        ASSERT_NE(node, nullptr);
        if (!first)
            first = node;
    }
    EXPECT_EQ(activities->takeNext(), nullptr);
    // One node back is enough to make the pool usable again: the search goes round to it wherever
    // the cursor stood.
    returnHome(first);
    EXPECT_EQ(activities->takeNext(), first) << "the cursor wraps to the head";

    // A pool of one hands its object out every time it is home.
    CObjectList* shield = gObjectLists[LIST_SHIELD];
    // Asking twice gives the same node, since only moveIn takes it out of the pool.
    EXPECT_EQ(shield->takeNext(), gShieldNode);
    EXPECT_EQ(shield->takeNext(), gShieldNode);
    gActiveCollideables->moveIn(gShieldNode);
    EXPECT_EQ(shield->takeNext(), nullptr);
    // Never raised, the barrier has nothing to take down: no reset may see
    // it in play.
    returnHome(gShieldNode);
}

TEST_F(ObjectLists, UnlinkingTheHeadMakesItsSuccessorTheHead)
{
    CObjectNode* older = takeActivity();
    CObjectNode* newer = takeActivity();
    // moveIn links at the front, so the latest arrival is the head and is walked first.
    ASSERT_EQ(gActiveNonCollideables->head, newer);
    unlinkNode(newer);
    EXPECT_EQ(gActiveNonCollideables->head, older);
    EXPECT_EQ(older->prev, nullptr);
    EXPECT_EQ(newer->next, nullptr);
    // A node in no list at all can still be sent home.
    returnHome(newer);
    EXPECT_EQ(newer->currentListId, LIST_ACTIVITIES);
}

TEST_F(ObjectLists, FinishedOrDeadObjectsGoHomeOnTheNextWalk)
{
    CObjectNode* node = takeActivity();
    node->nonCollideable()->finished = true;
    EXPECT_EQ(node->currentListId, LIST_ACTIVE_NONCOLLIDEABLE) << "nothing moves before the walk";
    walkNonCollideables();
    EXPECT_EQ(node->currentListId, LIST_ACTIVITIES);

    // Collideables are sent home by their dead flag, where the others use finished.
    gActiveCollideables->moveIn(gHeroNode);
    gHero->dead = true;
    walkCollideables();
    EXPECT_EQ(gHeroNode->currentListId, LIST_HERO);
    // The ship is a global object, so the flag is taken back rather than left set for later code.
    gHero->dead = false;
}

namespace {

// Counts its updates; with `tearDown` set it sends every active object home,
// as the fades do when they leave a level.
class CCountingActivity : public CActivity {
public:
    void update() override
    {
        ++updates;
        // The head is read afresh each time round, because returnHome takes it off the list. The
        // object being updated is sent home too, so after this its node's next pointer no longer
        // leads through the active list.
        if (tearDown)
            while (gActiveNonCollideables->head)
                returnHome(gActiveNonCollideables->head);
    }
    bool tearDown = false;
    int updates = 0;
};

} // namespace

TEST_F(ObjectLists, AWalkEndsWhenAnUpdateSendsEveryObjectHome)
{
    // These objects live on the stack, so their nodes must be out of every list before the test
    // returns.
    CCountingActivity next, tearDown;
    tearDown.tearDown = true;
    CObjectList* pool = gObjectLists[LIST_ACTIVITIES];
    CObjectNode* nextNode = pool->addObject(&next);
    CObjectNode* tearDownNode = pool->addObject(&tearDown);
    gActiveNonCollideables->moveIn(nextNode);
    gActiveNonCollideables->moveIn(tearDownNode); // walked first
    walkNonCollideables();
    EXPECT_EQ(tearDown.updates, 1);
    // A walk that simply followed the next pointer of the moved node could reach this one in the
    // pool and update it there.
    EXPECT_EQ(next.updates, 0) << "the walk went on into the pool";
    unlinkNode(nextNode);
    unlinkNode(tearDownNode);
    // The cursor must not be left on one of the nodes just unlinked.
    pool->rewind();
}
