/*
 * Builds levels on a headless world, runs them frame by frame and checks what the build, the
 * intro, the teardown, a new game and the loader leave behind in the world's globals. The fixture
 * resets the world before each of its tests and stops play afterwards; a test then gives a level
 * its sequence where it needs one, builds it, advances it by a number of frames and reads lists,
 * nodes and bounds. Level, score, queue, pools and flags are shared by the whole process, so the
 * order of setting them, building and playing matters within each test.
 */
#include "tests/headless/LevelFixture.h"
#include "tests/support/OwnProcess.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/GameReset.h"
#include "app/CorridorScenery.h"
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "online/Endpoints.h"

#include "app/ReinforcementSequences.h"
#include "app/Application.h"
#include "app/LoaderFrameListener.h"
#include "app/Awards.h"
#include "app/GameStates.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"
#include <OgreRoot.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSubEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreSceneNode.h>
#include <OgrePlane.h>
#include <OgreRay.h>

#include <algorithm>

using namespace LevelTest;

namespace {

class LevelLifeCycle : public TestSupport::HeadlessTest {
protected:
    void SetUp() override
    {
        TestSupport::HeadlessTest::SetUp();
        TestSupport::resetWorld();
        // The floors' materials come with the level archives.
        for (int group = 1; group <= 5; ++group)
            TestSupport::standInMaterials({"bg" + std::to_string(group) + "10"});
    }
    // googletest also runs this when an ASSERT has left the test early, so a level still playing
    // does not reach the next test.
    void TearDown() override { stopPlaying(); }
};

// Each comparison adds 0 or 1. Plain floors share one index, so counts above one are normal for
// it: level 1 has twelve.
int segmentsWithIndex(int index)
{
    int count = 0;
    for (CCorridorSegment* segment : gSegments)
        count += segment->index == index;
    return count;
}

// Gives the low-z edge of the floor with this index: the node sits in the middle of its segment,
// so half the depth is taken off. For level 1 a centre at 11100 and a depth of 600 give 10800,
// which is 18 x 600. Without such a segment the result is -1, which cannot pass for the edge at 0
// that level 10 really has.
float numberedFloorZ(int index)
{
    for (CCorridorSegment* segment : gSegments)
        if (segment->index == index)
            return segment->node->getPosition().z - 0.5f * segment->depth;
    return -1;
}

// Whether the four corners of the camera's view fall on the built floor.
bool viewOnFloor()
{
    // The limits start inverted, so the first segment sets all four; with no segments they stay
    // inverted and every point counts as outside. The result is one rectangle around all segments,
    // so a gap between two of them would not be noticed.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (CCorridorSegment* segment : gSegments) {
        const Ogre::Vector3 at = segment->node->getPosition();
        minX = std::min(minX, at.x - 0.5f * segment->width);
        maxX = std::max(maxX, at.x + 0.5f * segment->width);
        minZ = std::min(minZ, at.z - 0.5f * segment->depth);
        maxZ = std::max(maxZ, at.z + 0.5f * segment->depth);
    }
    // The floor is taken as the plane y = 0, whatever height the segments have.
    const Ogre::Plane floor(Ogre::Vector3::UNIT_Y, 0);
    for (float u : {0.0f, 1.0f})
        for (float v : {0.0f, 1.0f}) {
            Ogre::Ray ray = gCamera->getCameraToViewportRay(u, v);
            std::pair<bool, Ogre::Real> hit = ray.intersects(floor);
            // A corner that looks level or upwards does not meet the floor at all, so it too means
            // the view leaves the corridor. This case returns false without a message of its own.
            if (!hit.first)
                return false;
            Ogre::Vector3 point = ray.getPoint(hit.second);
            if (point.x < minX || point.x > maxX || point.z < minZ || point.z > maxZ) {
                ADD_FAILURE() << "the view's corner " << u << ", " << v << " sees " << point;
                return false;
            }
        }
    return true;
}

} // namespace

TEST_F(LevelLifeCycle, FirstLevelOfAGroupGetsTenSectionsAndItsPlayField)
{
    buildLevel(1);
    // Ten sections, and a plain one beyond the tenth level's.
    EXPECT_EQ(gSegments.size(), 66u);
    // Level 1 gets eleven sections, its ten and the extra one, with six segments and four barriers
    // each: 66 and 44.
    EXPECT_EQ(gBarriers.size(), 44u);
    EXPECT_EQ(segmentsWithIndex(SEGMENT_PLAIN_FLOOR), 12);
    EXPECT_FLOAT_EQ(gSectionLength, 600);
    EXPECT_FLOAT_EQ(gCorridorWidth, 800);
    // A level takes two floors of 600, and level 10 of the group lies at z = 0. Level 1 therefore
    // starts nine levels further on, at 9 x 1200 = 10800, and ends at 12000.
    EXPECT_FLOAT_EQ(numberedFloorZ(1), 18 * 600);
    EXPECT_FLOAT_EQ(numberedFloorZ(10), 0);
    EXPECT_FLOAT_EQ(gHeroLineZ, 11330);
    EXPECT_FLOAT_EQ(gFieldZMin, 10500);
    for (CCorridorSegment* segment : gSegments)
        EXPECT_FLOAT_EQ(segment->width, 800);
    for (CCorridorBarrier* barrier : gBarriers) {
        EXPECT_FLOAT_EQ(barrier->width, 50);
        EXPECT_FLOAT_EQ(barrier->depth, 600);
        float x = barrier->node->getPosition().x;
        // The corridor spans x from 0 to 800, so both values stand 24 outside its edges.
        EXPECT_FLOAT_EQ(x, barrier->side == BARRIER_LEFT ? -24 : 824);
    }

    // Ship on its line, intro camera at the border of the level's two floors.
    EXPECT_EQ(gHero->node->getParent(), gRootNode);
    EXPECT_EQ(gHero->node->getPosition(), Ogre::Vector3(400, 50, 11330));
    // Level 1 reaches from 10800 to 12000, so 11400 is the middle, where its two floors meet. The
    // outer limit of 11800 checked below is this camera position plus 400.
    EXPECT_FLOAT_EQ(gIntroCameraZ, 12000 - 600);
    EXPECT_EQ(gCameraNode->getPosition(), Ogre::Vector3(400, 150, 11400));
    EXPECT_FLOAT_EQ(gOuterZMax, 11800);
    EXPECT_FLOAT_EQ(gCameraXOffset, 365);
    EXPECT_TRUE(gMainLight->getVisible());
    EXPECT_EQ(gMainLightNode->getPosition(), Ogre::Vector3(600, 500, 12000 - 900));
    EXPECT_TRUE(gPaused) << "nothing runs before the warm-up hands over";

    ASSERT_EQ(gReinforcementQueue.size(), 1u);
    EXPECT_EQ(gReinforcementQueue.front().kind, 1);
    EXPECT_EQ(running(ACT_PLACE_FORMATION).size(), 1u);
    EXPECT_EQ(running(ACT_LEVEL_INTRO).size(), 1u);
}

TEST_F(LevelLifeCycle, EachGroupBuildsItsFloorsAndPools)
{
    // A body once made stays for the run: none may be made before here.
    if (!TestSupport::runsInOwnProcess())
        GTEST_SKIP() << "ran alone in a process of its own";
    // The levels must go up: 3 and 11 expect kind 7 to have no body yet, and level 25 makes one
    // that stays for the run. With 25 placed first, both would fail.
    for (int level : {3, 11, 25, 31, 47}) {
        SCOPED_TRACE("level " + std::to_string(level));
        giveSequence(level, {1, 2, 3});
        buildLevel(level);
        // Position in the group runs from 1 to 10. Level 47 gives 7 in group 5, so 6 x (12 - 7) =
        // 30 segments and a ship line at 1200 x 3 + 530 = 4130.
        int inGroup = (level - 1) % 10 + 1;
        EXPECT_EQ(gLevelGroup, (level - 1) / 10 + 1);
        EXPECT_EQ(gLevelInGroup, inGroup);
        EXPECT_EQ(gSegments.size(), size_t(6 * (12 - inGroup)));
        EXPECT_EQ(gSegments[2]->entity->getSubEntity(0)->getMaterialName(),
                  "bg" + std::to_string(gLevelGroup) + "10");
        EXPECT_FLOAT_EQ(gHeroLineZ, 2 * 600 * (10 - inGroup) + 530);
        EXPECT_EQ(gReinforcementQueue.size(), 29u);
        // Kinds 7, 8 and 9 get their bodies only in the groups that bring them.
        EXPECT_EQ(static_cast<CTheEnemyBase*>(gObjectLists[LIST_ENEMY1 + 6]->head->collideable())->entity
                      != nullptr,
                  level > 20);
    }
}

TEST_F(LevelLifeCycle, FormationIsPlacedOneEntryPerFrameAndTheIntroHandsOverToPlay)
{
    buildLevel(1);
    // The frames add up: one here and eleven below make twelve, enough for all twelve enemies of
    // level 1. A formation placed in a single frame would already fail at the first count.
    play(1);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 1) << "one entry per frame";
    play(11);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 12);
    EXPECT_TRUE(running(ACT_PLACE_FORMATION).empty());
    EXPECT_EQ(gLiveEnemyCount, 12);
    CTheEnemyBase* corner = gFormationGrid[0];
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->state, STATE_IN_FORMATION);
    // 130 into the numbered floor of level 1, which starts at 18 x 600; the
    // enemies hover about their cells.
    EXPECT_EQ(Ogre::Vector3(corner->anchor), Ogre::Vector3(40, 50, 10930));
    // Slots 0 and 29 sit 40 inside the two walls of the 800 wide corridor and 160 apart in z. The
    // anchors are compared, since the enemies themselves move around them.
    EXPECT_EQ(Ogre::Vector3(gFormationGrid[29]->anchor), Ogre::Vector3(760, 50, 11090));
    EXPECT_EQ(gHeroNode->currentListId, LIST_HERO) << "the ship waits for the intro";

    // With the twelve frames before, 252 have run, by which time the intro has ended and moved the
    // ship from its own list to the active collideables.
    play(240);
    EXPECT_TRUE(running(ACT_LEVEL_INTRO).empty());
    EXPECT_EQ(gHeroNode->currentListId, LIST_ACTIVE_COLLIDEABLE);
    EXPECT_NEAR(gCameraNode->getPosition().y, 850, 1e-3);
    EXPECT_NEAR(gCameraNode->getPosition().z, 11400 - 350, 1e-3);
    Ogre::Vector3 view = gCameraNode->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    EXPECT_NEAR(view.y, -1, 1e-4) << "looking straight down";
    // Both limits are measured from the camera's final z, 11400 - 350 = 11050, so they have moved
    // along with the intro's sweep.
    EXPECT_FLOAT_EQ(gFieldZMax, 11050 + 300);
    EXPECT_FLOAT_EQ(gOuterZMin, 11050 - 400);
}

TEST_F(LevelLifeCycle, LevelsFromThreeOnPlaceTheirFormationOnlyWithADownloadedSequence)
{
    // Sequences are indexed by level number. Level 5 must start without one, even if an earlier
    // test in the same process gave it one.
    gReinforcementSequences[5].reset();
    buildLevel(5);
    play(12);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 0);
    EXPECT_TRUE(running(ACT_PLACE_FORMATION).empty()) << "the cursor still runs through";
    EXPECT_TRUE(levelDataMissing(5));

    giveSequence(5, {1});
    buildLevel(5);
    play(12);
    // The same twelve frames now bring ten enemies, so the difference comes from the sequence
    // alone.
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 10);
    EXPECT_FALSE(levelDataMissing(5));
}

TEST_F(LevelLifeCycle, BossLevelsDefineAtOnceAndBringTheirBossAfterTheIntro)
{
    for (int level : {10, 20, 30, 40}) {
        SCOPED_TRACE("level " + std::to_string(level));
        buildLevel(level);
        // The tenth level of a group has one section of its own and the plain one beyond it: 6 x 2
        // = 12 segments.
        EXPECT_EQ(gSegments.size(), 12u);
        EXPECT_TRUE(running(ACT_PLACE_FORMATION).empty());
        EXPECT_TRUE(gBossLevel);
        EXPECT_EQ(gReinforcementQueue.size(), 29u);
        // Level 10 uses boss 0 and level 40 boss 3; the widths below are in the same order.
        CTheBossBase* boss = gBosses[level / 10 - 1];
        EXPECT_NE(boss->entity, nullptr);
        play(242);
        EXPECT_EQ(gBossNodes[level / 10 - 1]->currentListId, LIST_ACTIVE_COLLIDEABLE);
        EXPECT_EQ(boss->state, STATE_FLYING_IN);
        EXPECT_EQ(boss->node->getParent(), gRootNode);
        EXPECT_EQ(boss->energy, 8000);
        EXPECT_FLOAT_EQ(boss->position[2], gFieldZMin - 300) << "beyond the far edge";
        const float widths[] = {250, 300, 165, 200};
        EXPECT_FLOAT_EQ(boss->size[0], widths[level / 10 - 1]);
        // Play is stopped inside the loop, so the next boss level is not built over a boss that is
        // still flying in.
        stopPlaying();
    }
}

// A tenth level has one section of its own, and the camera over it sees
// past its end: through the intro's sweep and in play the view holds
// nothing but corridor, there as on the group's first level.
TEST_F(LevelLifeCycle, TheCameraSeesOnlyCorridorFromTheIntroIntoPlay)
{
    for (int level : {10, 20, 1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        giveSequence(level, {1});
        buildLevel(level);
        // The view is tested after every frame, because a corner could leave the floor in
        // mid-sweep and be back by the end. 245 frames cover the whole intro, as the check after
        // the loop confirms.
        for (int frame = 0; frame < 245; ++frame) {
            play(1);
            ASSERT_TRUE(viewOnFloor()) << "frame " << frame;
        }
        EXPECT_TRUE(running(ACT_LEVEL_INTRO).empty());
        stopPlaying();
    }
}

TEST_F(LevelLifeCycle, TeardownLeavesEveryObjectInItsPool)
{
    // Level 21 is the first of group 3, where kind 7 has its body, so the teardown also has to
    // take home an enemy of a kind that earlier groups lack.
    giveSequence(21, {7, 1, 1});
    buildLevel(21);
    play(260);
    ASSERT_GT(activeCount(CATEGORY_ENEMY), 0);
    deactivateAll();
    EXPECT_TRUE(everythingHome());
    EXPECT_TRUE(gSegments.empty());
    EXPECT_TRUE(gBarriers.empty());
    EXPECT_FALSE(gMainLight->getVisible());
    ASSERT_EQ(gRootNode->numChildren(), 2u) << "only the camera's and the light's nodes stay";
    EXPECT_EQ(gCamera->getParentSceneNode()->getParent(), gRootNode);

    // The second call finds nothing active and must leave the pools and the two remaining nodes as
    // they are.
    deactivateAll(); // on an empty world
    EXPECT_TRUE(everythingHome());
    EXPECT_EQ(gRootNode->numChildren(), 2u);
}

TEST_F(LevelLifeCycle, ANewGameStartsFromAClearState)
{
    buildLevel(2);
    play(5);
    gInGameMenuOpen = true;
    gReinforceRunning = true;
    gDiveActive = true;
    // Objects came back home in another order than the pools were filled.
    gActiveCollideables->moveIn(gObjectLists[LIST_MISSILES]->takeNext());
    // Taking a missile out and sending an object home shuffles a pool; without this the order
    // check below could pass even if resetPlay did not sort.
    returnHome(gActiveCollideables->head);
    resetPlay();
    EXPECT_FALSE(gInGameMenuOpen);
    EXPECT_FALSE(gReinforceRunning);
    EXPECT_FALSE(gDiveActive);
    EXPECT_TRUE(everythingHome());
    for (CObjectList* pool : gObjectLists) {
        // Slots without a list, and lists without objects, have no order to check.
        if (!pool || !pool->head)
            continue;
        SCOPED_TRACE(pool->id);
        EXPECT_EQ(pool->cursor, pool->head) << "the next game takes the first object first";
        // From head to tail the fill order must fall by exactly one, so a missing, doubled or
        // swapped object breaks the chain.
        for (CObjectNode* node = pool->head; node->next; node = node->next)
            EXPECT_EQ(node->next->fillOrder, node->fillOrder - 1);
    }
}

TEST(LevelNumbers, StoredLevelsOutsideTheGameGiveTheFirstLevel)
{
    // Levels 1 to 50 stay as they are and anything else becomes 1. The cases take both ends, their
    // neighbours, a negative number and the largest int.
    const int cases[][2] = {{1, 1}, {37, 37}, {50, 50}, {0, 1}, {-4, 1}, {51, 1}, {2147483647, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(playableLevel(c[0]), c[1]) << c[0];
}

TEST(LevelNumbers, QueuesForEachKindOfLevel)
{
    // The queue lives in the reinforcement spawner, which the world makes.
    TestSupport::resetWorld();
    buildReinforcementQueue(2);
    std::vector<int> kinds;
    for (const CReinforcementEntry& entry : gReinforcementQueue)
        kinds.push_back(entry.kind);
    // Eighteen entries: the 4th, 9th and 17th are kind 2 and the others kind 1. The order counts,
    // as the vectors are compared whole.
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1}));
    // With -1 no level is named in the call, so gLevel is set first; the single entry expected is
    // the queue that the build of level 1 gives.
    gLevel = 1;
    buildReinforcementQueue(-1);
    ASSERT_EQ(gReinforcementQueue.size(), 1u);
    buildReinforcementQueue(50);
    EXPECT_EQ(gReinforcementQueue.size(), 29u);
    EXPECT_EQ(gReinforcementQueue.back().kind, 0);
}

// What the loader builds: the profile's level, from nothing, with its
// group's resource set.
TEST_F(LevelLifeCycle, StartLevelBuildsTheProfilesLevelFromNothing)
{
    useLevelArchives("start-level");
    giveSequence(2, {1});
    buildLevel(2);
    play(30);
    ASSERT_GT(activeCount(CATEGORY_ENEMY), 0);
    // Score, lives, award and the level-over flag are given values left from play, so the zeros
    // and falses checked below can only come from startLevel.
    gLevelScore = 700;
    gLevelLivesDelta = -1;
    gLevelAwards[AWARD_QUICK_LEVEL] = true;
    gLevelOver = true;
    giveSequence(19, {1}); // group 2 is downloaded
    giveSequence(13, {1, 2});

    struct Case {
        int level, sections;
    } cases[] = {{13, 8}, {1, 10}, {20, 1}};
    // One sequence stands for its group's download: levels 13 and 19 for group 2, level 9 for
    // group 1. The cases then go from group 2 to 1 and back to 2, so the resource set changes with
    // every level.
    giveSequence(9, {1}); // and group 1
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        gProfileStore->current.level = c.level;
        gResourceSetLoader->downloadFailed = false;
        startLevel();
        EXPECT_FALSE(gResourceSetLoader->downloadFailed);
        EXPECT_EQ(gLevel, c.level);
        EXPECT_EQ(gLevelGroup, (c.level - 1) / 10 + 1);
        EXPECT_EQ(gLevelScore, 0);
        EXPECT_EQ(gLevelLivesDelta, 0);
        EXPECT_FALSE(gLevelAwards[AWARD_QUICK_LEVEL]);
        EXPECT_FALSE(gLevelOver);
        EXPECT_EQ(gActiveCollideables->head, nullptr) << "the level before is gone, the ship waits";
        // Level 13 is third in its group and has 8 sections, so 6 x 9 = 54 segments; level 1 has
        // 66 and level 20 has 12.
        EXPECT_EQ(gSegments.size(), size_t(6 * (c.sections + 1)));
        EXPECT_EQ(running(ACT_LEVEL_INTRO).size(), 1u);
        EXPECT_EQ(running(ACT_PLACE_FORMATION).size(), c.level % 10 != 0 ? 1u : 0u);
        EXPECT_TRUE(gPaused);
    }
}

// The loader shows its picture, builds, finds the level group's data
// missing and shows the notice: nothing of the level played before, nor of
// the one it could not build, goes on behind it.
TEST_F(LevelLifeCycle, AFailedDownloadTurnsIntoTheConnectionErrorNotice)
{
    useLevelArchives("failed-download");
    buildLevel(2);
    play(30);
    ASSERT_GT(activeCount(CATEGORY_ENEMY), 0);
    stopPlaying();
    // With every sequence gone, level 5 has no data and the loader has to ask for it.
    for (auto& sequence : gReinforcementSequences)
        sequence.reset();
    prepareOnline(); // the identifier is loaded once a run: the one put back is that one
    const std::string installation = gInstallationId;
    gInstallationId.clear(); // no request can go out
    gProfileStore->current.level = 5;
    gResumePlay = false;
    gLoadingShown = false;

    gStateSwitch.switchTo(gLoaderListener);
    // The loader takes two frames: the first puts the picture on the screen, the second builds
    // behind it. A single step would end before the download is tried.
    TestSupport::stepFrame(); // the loading picture
    ASSERT_TRUE(gLoadingShown);
    TestSupport::stepFrame(); // the build
    EXPECT_TRUE(gResourceSetLoader->downloadFailed);
    EXPECT_TRUE(gInMenu);
    EXPECT_FALSE(gInGame);
    EXPECT_FALSE(gResumePlay);
    EXPECT_EQ(gMenuMode, MENU_CONNECTION_ERROR);
    ASSERT_EQ(running(ACT_FADE_IN).size(), 1u);
    EXPECT_EQ(running(ACT_FADE_IN)[0]->fadeAction, FADE_SHOW_INTRO);
    EXPECT_EQ(gActiveNonCollideables->head->next, nullptr) << "the fade alone runs";
    EXPECT_EQ(gActiveCollideables->head, nullptr);
    EXPECT_TRUE(gSegments.empty());
    EXPECT_EQ(gHero->node->getParent(), nullptr) << "no ship on a corridor";
    EXPECT_FALSE(gMainLight->getVisible());
    // The state and the identifier are global, so they are put back for the tests that follow.
    gStateSwitch.leave();
    gInMenu = false;
    gInstallationId = installation;
}
