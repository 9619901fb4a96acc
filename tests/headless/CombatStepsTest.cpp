#include "tests/headless/LevelFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Powerup.h"
#include "tests/support/GameWorld.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace LevelTest;
using namespace TestSupport;

namespace {

class CombatSteps : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        TestSupport::resetWorld();
        startLevelWithoutFormation(41); // every enemy kind has its body here
        gPaused = false;
        gSpeedFactor = 1;
        gDiveInterval = 300;
        gDiveCountdown = 0;
        gCameraPos = gCameraNode->getPosition();
    }

    void TearDown() override
    {
        deactivateAll();
        clearActivityFlags();
    }

    static void startLevelWithoutFormation(int level)
    {
        giveSequence(level, {1});
        buildLevel(level);
        for (CActivity* placement : running(ACT_PLACE_FORMATION))
            placement->finished = true;
    }

    static CTheEnemyBase* placeEnemy(int kind, int row, int column)
    {
        CObjectNode* node = gObjectLists[LIST_ENEMY1 + kind - 1]->takeNext();
        auto* enemy = static_cast<CTheEnemyBase*>(node->collideable());
        enemy->activate(row, column, true, false);
        gActiveCollideables->moveIn(node);
        return enemy;
    }

    // The ship at x, far behind the camera's line (normal scan) or ahead
    // of it (near mode).
    static void shipAt(float x, bool near)
    {
        gHero->position[0] = x;
        gHero->position[2] = near ? gCameraPos.z - 200 : gCameraPos.z + 280;
    }

    // Starts a dive scan; `backScan` is the scan it is to make.
    static CActivity* startScan(bool backScan)
    {
        gDiveBackScan = !backScan; // the set-up flips it
        return startActivity(ACT_DIVE, -1, 0);
    }
};

} // namespace

TEST_F(CombatSteps, ADiveScanOverAnEmptyFormationEndsAndRearmsTheCountdown)
{
    struct Case {
        bool backScan, nearMode;
        int frames;
    } cases[] = {
        {true, false, 40},  // one cell a frame, rows 3 to 0
        {false, false, 40}, // rows 0 to 3
        {false, true, 160}, // four passes as the window widens to 220
    };
    for (const Case& c : cases) {
        shipAt(300, c.nearMode);
        CActivity* scan = startScan(c.backScan);
        EXPECT_EQ(gDiveNearMode, c.nearMode);
        EXPECT_TRUE(gDiveScheduled);
        EXPECT_EQ(updatesUntilFinished(scan), c.frames) << "back " << c.backScan << " near " << c.nearMode;
        EXPECT_FALSE(gDiveScheduled);
        EXPECT_FLOAT_EQ(gDiveCountdown, gDiveInterval);
        EXPECT_FLOAT_EQ(scan->window, c.nearMode ? 275 : 55);
        gDiveCountdown = 0;
    }
}

TEST_F(CombatSteps, TheScanSendsTheFirstEnemyItMayInItsDirection)
{
    CTheEnemyBase* farCorner = placeEnemy(1, 0, 3);
    CTheEnemyBase* inFront = placeEnemy(1, 2, 3);
    CTheEnemyBase* alone = placeEnemy(1, 1, 1);
    CTheEnemyBase* nearLeft = placeEnemy(1, 3, 2);
    CTheEnemyBase* nearRight = placeEnemy(1, 3, 7);

    // Forward from the left: (0, 3) has an enemy nearer the ship in its
    // column; (1, 1) is the first one in front.
    shipAt(300, false);
    CActivity* scan = startScan(false);
    EXPECT_EQ(updatesUntilFinished(scan), 12);
    EXPECT_EQ(gDiveEnemy, alone);
    EXPECT_EQ(alone->state, STATE_DIVING);
    EXPECT_EQ(gFormationGrid[1 * 10 + 1], nullptr) << "the cell is free for a reinforcement";
    EXPECT_EQ(farCorner->state, STATE_IN_FORMATION);

    // A column a reinforcement is on its way into is passed over.
    gColumnReserved[2] = true;
    gColumnReserved[3] = true;
    scan = startScan(false);
    updatesUntilFinished(scan);
    EXPECT_EQ(gDiveEnemy, nearRight);
    gColumnReserved[2] = gColumnReserved[3] = false;

    // Backward from the right (the ship is right of the middle): row 3
    // first, from column 9; an enemy still flying in is not sent.
    placeEnemy(1, 3, 8)->state = STATE_FLYING_IN;
    shipAt(600, false);
    scan = startScan(true);
    EXPECT_EQ(updatesUntilFinished(scan), 8);
    EXPECT_EQ(gDiveEnemy, nearLeft);
    EXPECT_EQ(inFront->state, STATE_IN_FORMATION);
}

TEST_F(CombatSteps, DiveTypesFollowTheKindAndTheScanCycle)
{
    struct Case {
        int kind, cycle, type;
    } cases[] = {
        {1, 0, DIVE_MULTI_PASS}, {4, 1, DIVE_MULTI_PASS}, {6, 2, DIVE_WEAVE},
        {7, 2, DIVE_BLADE},      {8, 0, DIVE_HOP},        {9, 1, DIVE_FLIP},
    };
    for (const Case& c : cases) {
        CTheEnemyBase* enemy = placeEnemy(c.kind, 3, 0);
        shipAt(100, false);
        gDiveCycle = c.cycle;
        gFlipDiveActive = false;
        CActivity* scan = startScan(true);
        EXPECT_EQ(updatesUntilFinished(scan), 1);
        EXPECT_EQ(enemy->diveType, c.type) << "kind " << c.kind << " cycle " << c.cycle;
        EXPECT_EQ(gDiveCycle, (c.cycle + 1) % 3) << "the cycle counts scan frames";
        enemy->deactivate();
        returnHome(gObjectLists[LIST_ACTIVE_COLLIDEABLE]->head);
    }
}

// With the ship nearer than the formation's line, only an enemy within the
// depth window sweeps at it, and only with no enemy of its row in the way.
TEST_F(CombatSteps, NearModeSweepsOnlyWithinTheWindowAndWithAClearPath)
{
    shipAt(300, true);
    CTheEnemyBase* candidate = placeEnemy(1, 0, 0);
    candidate->position[2] = gHero->position[2] - 100;
    CActivity* scan = startScan(true); // near mode always scans forward
    EXPECT_FALSE(gDiveBackScan);
    EXPECT_EQ(updatesUntilFinished(scan), 41) << "out of reach on the first pass, in reach on the second";
    EXPECT_EQ(gDiveEnemy, candidate);
    EXPECT_EQ(candidate->diveType, DIVE_SWEEP);

    CTheEnemyBase* other = placeEnemy(1, 0, 5);
    other->position[2] = gHero->position[2] - 30;
    CTheEnemyBase* blocker = placeEnemy(1, 0, 6);
    blocker->position[2] = gHero->position[2] - 1000;
    shipAt(700, true); // right of both: column 6 (x 520) stands in the way
    scan = startScan(false);
    gDiveEnemy = nullptr;
    EXPECT_EQ(updatesUntilFinished(scan), 160);
    EXPECT_EQ(gDiveEnemy, nullptr);
}

TEST_F(CombatSteps, TheShipBlinksWhileProtectedAndIsShownWhenTheBlinkEnds)
{
    CActivity* blink = startActivity(ACT_HERO_BLINK, -1, 0);
    EXPECT_TRUE(gHero->invulnerable);
    EXPECT_EQ(gHero->energy, 100);
    Ogre::Entity* body = gHero->entity;
    int changes = 0;
    bool shown = body->getVisible();
    int updates = 0;
    while (!blink->finished && updates < 400) {
        blink->update();
        ++updates;
        changes += body->getVisible() != shown;
        shown = body->getVisible();
    }
    EXPECT_EQ(updates, 181) << "180 ticks of protection";
    EXPECT_EQ(changes, 30) << "a change every sixth tick";
    EXPECT_TRUE(body->getVisible());
    EXPECT_FALSE(gHero->invulnerable);
    EXPECT_FALSE(gHeroBlinking);
}

TEST_F(CombatSteps, TheShipFliesBackInToItsLineOrAheadOfAScrollingCamera)
{
    struct Case {
        bool advancing;
        float target;
    } cases[] = {{false, gHeroLineZ}, {true, gCameraPos.z + 230}};
    for (const Case& c : cases) {
        gLevelAdvancing = c.advancing;
        returnHome(gHeroNode); // a life was lost
        gHero->node->setPosition(120, gPlayHeight, gHeroLineZ);
        CActivity* reentry = startActivity(ACT_HERO_REENTRY, -1, 0);
        EXPECT_TRUE(gHeroScripted);
        EXPECT_FLOAT_EQ(gHero->node->getPosition().z, gCameraPos.z + 400) << "behind the near edge";
        for (int tick = 0; tick < 61; ++tick)
            reentry->update();
        EXPECT_FLOAT_EQ(gHero->node->getPosition().x, gCorridorWidth / 2);
        EXPECT_EQ(gHeroNode->currentListId, LIST_ACTIVE_COLLIDEABLE) << "in play again";
        for (int tick = 0; tick < 40; ++tick)
            reentry->update();
        gHero->position[0] = 250; // the player steers again
        reentry->update();
        EXPECT_FLOAT_EQ(gHero->node->getPosition().x, 250);
        EXPECT_EQ(updatesUntilFinished(reentry), 20);
        EXPECT_FLOAT_EQ(gHero->node->getPosition().z, c.target);
        EXPECT_FLOAT_EQ(gHero->position[2], c.target);
        EXPECT_FALSE(gHeroScripted);
    }
}

TEST_F(CombatSteps, ReinforcementsComeUntilTheQueueIsEmpty)
{
    gReinforcementSpawner->clear();
    for (int i = 0; i < 3; ++i)
        gReinforcementSpawner->enqueue(1);
    CActivity* reinforce = startActivity(ACT_REINFORCE, -1, 0);
    EXPECT_TRUE(startActivity(ACT_REINFORCE, -1, 0)->finished) << "one at a time";
    int updates = updatesUntilFinished(reinforce);
    EXPECT_GE(updates, 3);
    EXPECT_EQ(activeCount(CATEGORY_ENEMY, 1), 3);
    EXPECT_FALSE(gReinforceRunning);
}

TEST_F(CombatSteps, ExtraEnemiesComeOneAFrameUpToThreeUntilTheScrollNearsItsTarget)
{
    gLevelAdvancing = true;
    gScrollTargetZ = gCameraPos.z - 1200;
    gExtraKinds[0] = 1;
    gExtraKinds[1] = 2;
    gExtraKindLast = 1;
    gExtraKindCursor = 0;
    CActivity* extras = startActivity(ACT_EXTRA_ENEMIES, -1, 0);
    for (int frame = 1; frame <= 4; ++frame) {
        extras->update();
        EXPECT_EQ(gExtraAlive, std::min(frame, 3));
    }
    EXPECT_EQ(gExtrasStarted, 3);
    EXPECT_EQ(gExtraSlots[1]->kind, 2);
    EXPECT_EQ(gExtraSlots[2]->kind, 1) << "the kinds take turns";

    CTheEnemyBase* leaving = gExtraSlots[1];
    leaving->deactivate();
    EXPECT_EQ(gExtraAlive, 2);
    extras->update();
    EXPECT_NE(gExtraSlots[1], nullptr) << "the freed side slot is filled again";
    EXPECT_NE(gExtraSlots[1], leaving);

    gCameraPos.z = gScrollTargetZ + 401;
    extras->update();
    EXPECT_FALSE(extras->finished);
    gCameraPos.z = gScrollTargetZ + 399;
    extras->update();
    EXPECT_TRUE(extras->finished);
}

// An extra that never came must not be counted, and extras still in play
// when the next run starts keep being counted: the boss waits for the
// count to reach 0.
TEST_F(CombatSteps, TheBossReturnsOnceEveryExtraEnemyHasGone)
{
    startLevelWithoutFormation(30);
    gPaused = false;
    gExtraKinds[0] = 3;
    gExtraKindLast = 0;
    gExtraKindCursor = 0;
    std::vector<CObjectNode*> taken;
    while (CObjectNode* node = gObjectLists[LIST_ENEMY1 + 2]->takeNext()) {
        gActiveCollideables->moveIn(node); // every enemy of kind 3 is in play
        taken.push_back(node);
    }
    CActivity* starved = startActivity(ACT_EXTRA_ENEMIES, -1, 0);
    starved->update();
    EXPECT_EQ(gExtraAlive, 0);
    EXPECT_EQ(gExtrasStarted, 0);
    for (CObjectNode* node : taken)
        returnHome(node);
    starved->update();
    starved->update();
    ASSERT_EQ(gExtraAlive, 2);
    starved->finished = true;

    CTheBossBase* boss = gBosses[2];
    boss->state = STATE_AWAY;
    bool bossAfterwards = true;
    CActivity* retreat = startActivity(ACT_EXTRA_ENEMIES, -1, 0, &bossAfterwards);
    EXPECT_EQ(gExtraAlive, 2) << "the extras of the last run still count";
    retreat->update();
    EXPECT_EQ(gExtraAlive, 3);
    EXPECT_NE(gExtraSlots[2], nullptr) << "the new one takes the free slot";
    retreat->update();
    ASSERT_TRUE(retreat->finished);
    std::vector<CActivity*> entries = running(ACT_BOSS_ENTRY);
    ASSERT_EQ(entries.size(), 1u);
    for (int slot = 0; slot < EXTRA_SLOTS; ++slot) {
        entries[0]->update();
        EXPECT_EQ(boss->state, STATE_AWAY);
        gExtraSlots[slot]->deactivate();
    }
    EXPECT_EQ(gExtraAlive, 0);
    entries[0]->update();
    EXPECT_TRUE(entries[0]->finished);
    EXPECT_EQ(boss->state, STATE_FLYING_IN);
    EXPECT_FLOAT_EQ(boss->position[2], gFieldZMin - 300);
}

// The shake grows and dies away by the tick, as play steps it: a slow frame
// runs more of its ticks, and it lasts as many ticks at any frame rate. The
// camera is never offset by more than the swing and one tick's move.
TEST_F(CombatSteps, TheCameraShakeRunsTickByTickAndOffsetsTheCameraByTheSwingAlone)
{
    std::vector<int> lasted;
    for (float frameTicks : {3.0f, 1.0f}) {
        SCOPED_TRACE(std::to_string(frameTicks) + " ticks a frame");
        const Ogre::Vector3 base = gCameraNode->getPosition();
        // A new shake swings on in the direction the last one ended with:
        // both start alike.
        gShakeNegative = false;
        CShakeParameter shake = {7, true};
        CActivity* running = startActivity(ACT_CAMERA_SHAKE, -1, 0, &shake);
        CTickClock clock;
        float widest = 0;
        int ticks = 0;
        for (int frame = 0; !running->finished && frame < 1000; ++frame) {
            gFrameTicks = frameTicks; // as the play state takes a frame
            runTicks(
                clock, gFrameTicks,
                [&] {
                    running->update();
                    if (++ticks == 5) {
                        CShakeParameter retune = {9, true};
                        EXPECT_TRUE(startActivity(ACT_CAMERA_SHAKE, -1, 0, &retune)->finished);
                        EXPECT_FLOAT_EQ(gShakeTarget, 9) << "the running shake takes the new target";
                    }
                },
                [&] { return !running->finished; });
            float offset = gCameraNode->getPosition().x - base.x;
            EXPECT_NEAR(offset, gShakeOffset, 1e-3);
            widest = std::max(widest, std::fabs(offset));
        }
        EXPECT_TRUE(running->finished);
        EXPECT_FALSE(gShakeRunning);
        EXPECT_GT(widest, 6);
        EXPECT_LT(widest, 9 + 4.5f) << "the swing, and a tick at its fastest (half the swing)";
        EXPECT_EQ(gCameraNode->getPosition().y, base.y);
        EXPECT_EQ(gCameraNode->getPosition().z, base.z);
        lasted.push_back(ticks);
    }
    EXPECT_EQ(lasted[0], lasted[1]) << "ticks with slow frames and with quick ones";
}

TEST_F(CombatSteps, PowerUpTimersEndTheirEffects)
{
    CActivity* rapid = startActivity(ACT_RAPID_FIRE, -1, 0);
    EXPECT_FLOAT_EQ(gHero->fireInterval, 0.05f);
    EXPECT_EQ(updatesUntilFinished(rapid), 240);
    EXPECT_FLOAT_EQ(gHero->fireInterval, 0.2f);
    EXPECT_FALSE(gRapidFireActive);

    rapid = startActivity(ACT_RAPID_FIRE, -1, 0);
    gHero->rearm(false); // a lost life ends rapid fire at once
    EXPECT_EQ(updatesUntilFinished(rapid), 1);
    EXPECT_FALSE(gRapidFireActive);

    CActivity* shield = startActivity(ACT_SHIELD, -1, 0);
    for (int tick = 0; tick < 200; ++tick)
        shield->update();
    EXPECT_TRUE(startActivity(ACT_SHIELD, -1, 0)->finished) << "a second shield restarts the first";
    EXPECT_EQ(updatesUntilFinished(shield), 420);
    EXPECT_TRUE(gShield->fadingOut);
    EXPECT_FALSE(gShieldActive);
}
