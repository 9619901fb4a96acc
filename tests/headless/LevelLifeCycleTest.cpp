#include "tests/headless/LevelFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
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

#include "app/ReinforcementSequences.h"
#include "app/Application.h"
#include "app/LoaderFrameListener.h"
#include <OgreRoot.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSubEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreSceneNode.h>

using namespace LevelTest;

namespace {

class LevelLifeCycle : public TestSupport::HeadlessTest {
protected:
    void SetUp() override
    {
        TestSupport::HeadlessTest::SetUp();
        TestSupport::ensureWorld();
        // The floors' materials come with the level archives.
        for (int group = 1; group <= 5; ++group)
            if (!Ogre::MaterialManager::getSingleton().resourceExists("bg" + std::to_string(group) + "10"))
                Ogre::MaterialManager::getSingleton().create("bg" + std::to_string(group) + "10",
                                                             Ogre::RGN_DEFAULT);
    }
    void TearDown() override { stopPlaying(); }
};

int segmentsWithIndex(int index)
{
    int count = 0;
    for (CCorridorSegment* segment : gSegments)
        count += segment->index == index;
    return count;
}

float numberedFloorZ(int index)
{
    for (CCorridorSegment* segment : gSegments)
        if (segment->index == index)
            return segment->node->getPosition().z - 0.5f * segment->depth;
    return -1;
}

} // namespace

TEST_F(LevelLifeCycle, FirstLevelOfAGroupGetsTenSectionsAndItsPlayField)
{
    buildLevel(1);
    EXPECT_EQ(gSegments.size(), 60u);
    EXPECT_EQ(gBarriers.size(), 40u);
    EXPECT_EQ(segmentsWithIndex(SEGMENT_PLAIN_FLOOR), 10);
    EXPECT_FLOAT_EQ(gSectionLength, 600);
    EXPECT_FLOAT_EQ(gCorridorWidth, 800);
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
        EXPECT_FLOAT_EQ(x, barrier->side == BARRIER_LEFT ? -24 : 824);
    }

    // Ship on its line, intro camera at the border of the level's two floors.
    EXPECT_EQ(gHero->node->getParent(), gRootNode);
    EXPECT_EQ(gHero->node->getPosition(), Ogre::Vector3(400, 50, 11330));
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
    for (int level : {3, 11, 25, 31, 47}) {
        SCOPED_TRACE("level " + std::to_string(level));
        giveSequence(level, {1, 2, 3});
        buildLevel(level);
        int inGroup = (level - 1) % 10 + 1;
        EXPECT_EQ(gLevelGroup, (level - 1) / 10 + 1);
        EXPECT_EQ(gLevelInGroup, inGroup);
        EXPECT_EQ(gSegments.size(), size_t(6 * (11 - inGroup)));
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
    EXPECT_EQ(Ogre::Vector3(gFormationGrid[29]->anchor), Ogre::Vector3(760, 50, 11090));
    EXPECT_EQ(gHeroNode->currentListId, LIST_HERO) << "the ship waits for the intro";

    play(240);
    EXPECT_TRUE(running(ACT_LEVEL_INTRO).empty());
    EXPECT_EQ(gHeroNode->currentListId, LIST_ACTIVE_COLLIDEABLE);
    EXPECT_NEAR(gCameraNode->getPosition().y, 850, 1e-3);
    EXPECT_NEAR(gCameraNode->getPosition().z, 11400 - 350, 1e-3);
    Ogre::Vector3 view = gCameraNode->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    EXPECT_NEAR(view.y, -1, 1e-4) << "looking straight down";
    EXPECT_FLOAT_EQ(gFieldZMax, 11050 + 300);
    EXPECT_FLOAT_EQ(gOuterZMin, 11050 - 400);
}

TEST_F(LevelLifeCycle, LevelsFromThreeOnPlaceTheirFormationOnlyWithADownloadedSequence)
{
    gReinforcementSequences[5].reset();
    buildLevel(5);
    play(12);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 0);
    EXPECT_TRUE(running(ACT_PLACE_FORMATION).empty()) << "the cursor still runs through";
    EXPECT_TRUE(levelDataMissing(5));

    giveSequence(5, {1});
    buildLevel(5);
    play(12);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 10);
    EXPECT_FALSE(levelDataMissing(5));
}

TEST_F(LevelLifeCycle, BossLevelsDefineAtOnceAndBringTheirBossAfterTheIntro)
{
    for (int level : {10, 20, 30, 40}) {
        SCOPED_TRACE("level " + std::to_string(level));
        buildLevel(level);
        EXPECT_EQ(gSegments.size(), 6u);
        EXPECT_TRUE(running(ACT_PLACE_FORMATION).empty());
        EXPECT_TRUE(gBossLevel);
        EXPECT_EQ(gReinforcementQueue.size(), 29u);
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
        stopPlaying();
    }
}

TEST_F(LevelLifeCycle, LevelFiftyEndsTheGameThroughGameOver)
{
    buildLevel(50);
    EXPECT_EQ(gSegments.size(), 6u);
    EXPECT_TRUE(gFormation.empty());
    EXPECT_FALSE(gBossLevel);
    play(242);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY), 0) << "no boss on level 50";
    EXPECT_TRUE(gGameOverPending);
    EXPECT_EQ(running(ACT_GAME_OVER).size(), 1u);
    EXPECT_EQ(gLevel, 50) << "no level 51";
}

TEST_F(LevelLifeCycle, TeardownLeavesEveryObjectInItsPool)
{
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
    resetGameState();
    EXPECT_FALSE(gInGameMenuOpen);
    EXPECT_FALSE(gReinforceRunning);
    EXPECT_FALSE(gDiveActive);
    EXPECT_TRUE(gPaused);
    EXPECT_TRUE(everythingHome());
}

TEST(LevelNumbers, StoredLevelsOutsideTheGameGiveTheFirstLevel)
{
    const int cases[][2] = {{1, 1}, {37, 37}, {50, 50}, {0, 1}, {-4, 1}, {51, 1}, {2147483647, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(playableLevel(c[0]), c[1]) << c[0];
}

TEST(LevelNumbers, QueuesForEachKindOfLevel)
{
    buildReinforcementQueue(2);
    std::vector<int> kinds;
    for (const CReinforcementEntry& entry : gReinforcementQueue)
        kinds.push_back(entry.kind);
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1}));
    gLevel = 1;
    buildReinforcementQueue(-1);
    ASSERT_EQ(gReinforcementQueue.size(), 1u);
    buildReinforcementQueue(50);
    EXPECT_EQ(gReinforcementQueue.size(), 29u);
    EXPECT_EQ(gReinforcementQueue.back().kind, 0);
}

TEST_F(LevelLifeCycle, AFailedDownloadTurnsIntoTheConnectionErrorNotice)
{
    buildLevel(1);
    deactivateAll(); // what startLevel leaves when the level's data is missing
    gInGame = true;
    enterConnectionErrorMenu();
    EXPECT_TRUE(gInMenu);
    EXPECT_FALSE(gInGame);
    EXPECT_FALSE(gResumePlay);
    EXPECT_EQ(gMenuMode, MENU_CONNECTION_ERROR);
    ASSERT_EQ(running(ACT_FADE_IN).size(), 1u);
    EXPECT_EQ(running(ACT_FADE_IN)[0]->fadeAction, FADE_SHOW_INTRO);
    EXPECT_EQ(activeCount(CATEGORY_HERO), 0) << "nothing of the level plays behind the notice";
    gRoot->removeFrameListener(gLoaderListener);
    gInMenu = false;
}
