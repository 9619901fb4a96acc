// Dives: the glide back into the cell and the reinforcement call, the
// seven patterns and their ends.

#include "tests/headless/EnemyFixture.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/EnemyKinds.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

using namespace EnemyTest;

namespace {

// Puts enemies into formation cells, starts a dive on each, and steps play frame by frame to check
// where the diver goes and what it leaves behind in the shared dive globals. A test places an
// enemy, calls startDive, and lets settle play out the glide back to the cell; only then does the
// pattern's own movement begin, so positions and frame counts are measured from there. The
// phaseDone flags mark the steps of a pattern, and playUntilGone waits for the enemy to leave
// play. The formation grid, the reinforcement queue and the dive flags tell whether the cell and
// the dive slot were given up at the right moment. The last test covers extras, which swoop in
// from the side.
class EnemyDive : public EnemyFixture {
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        gHero->invulnerable = true; // divers fly through the ship unharmed
    }

    // Plays until the diver has glided back into its cell.
    static int settle(CTheEnemyBase* enemy)
    {
        int frames = 0;
        // The cap keeps a diver that never settles from hanging the test; the count returned is
        // then 200.
        while (enemy->wobbleSettling && frames < 200) {
            play();
            ++frames;
        }
        return frames;
    }

    // Plays until the enemy has left play; false when it stays.
    static bool playUntilGone(CTheEnemyBase* enemy, int frames)
    {
        for (int frame = 0; frame < frames && isActive(enemy); ++frame)
            play();
        // Asked again after the loop, because the enemy may leave on the very last frame allowed.
        return !isActive(enemy);
    }

    static Ogre::Vector3 at(const CTheEnemyBase* enemy) { return Ogre::Vector3(enemy->position); }
};

TEST_F(EnemyDive, ADiveFirstGlidesBackIntoTheCellThenCallsAReinforcement)
{
    CTheEnemyBase* enemy = place(1, 1, 2);
    play(40); // away from the cell's centre by now
    // Without this distance the glide would have nothing to do, and the check that it ends at the
    // anchor would prove nothing.
    ASSERT_GT(at(enemy).distance(Ogre::Vector3(enemy->anchor)), 0.5f);
    // A kind other than the diver's, so that a 2 found in the cell later can only be the
    // reinforcement and not the diver put back.
    gReinforcementSpawner->enqueue(2);

    enemy->startDive(DIVE_WEAVE);
    // The grid is stored row by row, ten columns to a row: row 1, column 2 is 1 * 10 + 2 = 12.
    EXPECT_EQ(gFormationGrid[12], nullptr) << "the cell is free at once";
    EXPECT_TRUE(gDiveActive);
    EXPECT_EQ(gDiveEnemy, enemy);
    int frames = settle(enemy);
    // The four channels settle side by side, so the slowest sets the limit: a longest period of 90
    // would allow 90 / 3 + 2 = 32 frames.
    float longest = *std::max_element(enemy->wobblePeriod, enemy->wobblePeriod + 4);
    EXPECT_LE(frames, int(longest / 3) + 2) << "each channel within a third of its period";
    EXPECT_LT(at(enemy).distance(Ogre::Vector3(enemy->anchor)), 0.5f);
    EXPECT_EQ(gFormationGrid[12], nullptr) << "nothing called in while it settles";

    // One frame after settling is enough for the queued enemy to claim the cell.
    play();
    ASSERT_NE(gFormationGrid[12], nullptr);
    EXPECT_EQ(gFormationGrid[12]->kind, 2);
    EXPECT_TRUE(gReinforcementQueue.empty());
}

TEST_F(EnemyDive, ASweepSlidesToTheShipAndDivesOffTheNearEdge)
{
    moveShip(600);
    CTheEnemyBase* enemy = place(1, 3, 2);
    enemy->startDive(DIVE_SWEEP);
    settle(enemy);
    float startZ = enemy->position[2];
    // The slide ends with the first phase; the check on isActive ends the loop if the enemy leaves
    // play before that.
    while (!enemy->phaseDone[0] && isActive(enemy))
        play();
    EXPECT_GE(enemy->position[0], 600) << "its slide ends past the ship's x";
    EXPECT_NEAR(enemy->position[2], startZ, 1) << "at its row's depth";
    ASSERT_TRUE(playUntilGone(enemy, 400));
    EXPECT_GT(enemy->position[2], gOuterZMax);
    // An enemy that leaves play is queued by its own kind, so it can come back as a reinforcement.
    EXPECT_EQ(gReinforcementQueue.back().kind, 1);
}

TEST_F(EnemyDive, AWeaveRunsOnceAtTheShipFromMidFieldThenLeaves)
{
    moveShip(100);
    CTheEnemyBase* enemy = place(2, 0, 8);
    enemy->startDive(DIVE_WEAVE);
    settle(enemy);
    // Starts huge so that the check below fails if the first phase never ends and no depth is ever
    // measured.
    float nearest = 1e9f;
    while (isActive(enemy) && !enemy->phaseDone[1]) {
        play();
        if (enemy->phaseDone[0])
            nearest = std::min(nearest, std::fabs(enemy->position[2] - FIELD_Z));
    }
    EXPECT_LE(enemy->position[0], 100 + 1e-3f) << "the run ends at the ship's x";
    EXPECT_LT(nearest, 30) << "holding mid-field";
    ASSERT_TRUE(playUntilGone(enemy, 400));
    EXPECT_GT(enemy->position[2], gOuterZMax) << "over the near edge";
}

TEST_F(EnemyDive, AMultiPassMakesOneRunMoreThanItsPassesAndClimbsAway)
{
    moveShip(400);
    CTheEnemyBase* enemy = place(1, 1, 1);
    enemy->passes = 5;
    enemy->startDive(DIVE_MULTI_PASS);
    settle(enemy);
    int runs = 0;
    bool aiming = true;
    // A run is counted on the frame phaseDone[0] turns from false to true, not on each frame it
    // stays true. The flag drops again between runs, which sets aiming for the next count; 5
    // passes give 6 runs.
    while (isActive(enemy) && !enemy->phaseDone[1]) {
        play();
        if (aiming && enemy->phaseDone[0])
            ++runs;
        aiming = !enemy->phaseDone[0];
    }
    EXPECT_EQ(runs, 6);
    ASSERT_TRUE(playUntilGone(enemy, 600));
    EXPECT_LT(enemy->position[2], gFieldZMin - 100) << "over the far edge";
    EXPECT_GT(enemy->position[1], 100) << "climbing";
    EXPECT_EQ(gReinforcementQueue.back().kind, 1);
    EXPECT_FALSE(gDiveActive);

    // Reaching mid-field already level with the ship: away at once.
    moveShip(400, FIELD_Z - 40);
    // With the ship 40 beyond mid-field, both phases end on the same frame and no pass is counted.
    CTheEnemyBase* late = place(1, 1, 1);
    late->startDive(DIVE_MULTI_PASS);
    settle(late);
    while (!late->phaseDone[0])
        play();
    EXPECT_TRUE(late->phaseDone[1]);
    EXPECT_EQ(late->passCount, 0);
}

TEST_F(EnemyDive, TheBladeRobotRushesAtTheShipEveryFiveSeconds)
{
    moveShip(200);
    CTheEnemyBase* robot = place(7, 3, 7);
    robot->startDive(DIVE_BLADE);
    settle(robot);
    play(60);
    EXPECT_NEAR(robot->position[2], FIELD_Z, 1e-2f) << "turned and moved to mid-field";
    EXPECT_FALSE(gDiveActive) << "another dive may start while it rushes on";
    play(180);
    EXPECT_NEAR(robot->position[0], 200, 1e-2f) << "the rush ends on the ship's place";
    EXPECT_NEAR(robot->position[2], SHIP_Z, 1e-2f);
    moveShip(650);
    // The robot holds its place for these 300 frames although the ship has moved; the 181 after
    // them cover the next rush, which takes the ship's new x.
    play(300);
    EXPECT_NEAR(robot->position[0], 200, 1e-2f) << "it waits";
    play(181);
    EXPECT_NEAR(robot->position[0], 650, 1e-2f) << "and rushes again";
    EXPECT_TRUE(isActive(robot)) << "it never leaves by itself";

    // Meanwhile another enemy dives; the robot's fall leaves that dive alone.
    CTheEnemyBase* diver = place(1, 0, 0);
    diver->startDive(DIVE_MULTI_PASS);
    gHero->invulnerable = false;
    // Low enough for a single plain shot to bring it down.
    robot->energy = 10;
    touch(robot, idleShot(LASER_PLAIN));
    play();
    EXPECT_EQ(robot->state, STATE_DYING);
    EXPECT_TRUE(gDiveActive);
    EXPECT_EQ(gDiveEnemy, diver);
}

TEST_F(EnemyDive, TheHopperRisesHopsOntoTheShipAndLandsWithAShake)
{
    const float hopZ = SHIP_Z - 150;
    moveShip(520, hopZ);
    CTheEnemyBase* hopper = place(8, 2, 2);
    gReinforcementSpawner->enqueue(1);
    hopper->startDive(DIVE_HOP);
    settle(hopper);
    // The rise takes 60 frames. Halfway up the cell is still empty despite the queued enemy, so
    // here settling alone does not call the reinforcement.
    play(30);
    EXPECT_EQ(gFormationGrid[22], nullptr) << "the hopper calls its reinforcement at the top";
    play(30);
    EXPECT_FLOAT_EQ(hopper->position[1], 300);
    EXPECT_NE(gFormationGrid[22], nullptr);
    EXPECT_FALSE(gDiveActive);
    play(60);
    EXPECT_NEAR(hopper->position[0], 520, 1e-2f);
    EXPECT_NEAR(hopper->position[2], hopZ, 1e-2f);
    // The drop from 300 to play height is over within 12 frames.
    play(12);
    EXPECT_NEAR(hopper->position[1], gPlayHeight, 1e-3f);
    EXPECT_TRUE(gShakeRunning) << "the landing shakes the camera";

    // Landed, it stands where the ship's shots fly.
    moveShip(520);
    gHero->fireHeld = true;
    play(10);
    EXPECT_EQ(hopper->energy, 40) << "a plain shot hits it";
}

TEST_F(EnemyDive, OneFlipAtATimeLoopingToMidFieldThenRollingAcross)
{
    moveShip(520);
    CTheEnemyBase* turret = place(9, 3, 6);
    CTheEnemyBase* waiting = place(9, 3, 1);
    turret->startDive(DIVE_FLIP);
    waiting->startDive(DIVE_FLIP);
    EXPECT_EQ(waiting->state, STATE_IN_FORMATION) << "a second flip is ignored";
    EXPECT_EQ(gFormationGrid[31], waiting);

    settle(turret);
    // Its gun is ready all through the flip: a pair every tenth of a second.
    turret->shotTimer = 0;
    // Large enough that the volley cannot run out in the 90 frames watched, so a frame without
    // shots is due to the height.
    gShotsPerVolley = 1000;
    float highest = 0;
    int shotsWhileHigh = 0, shotsWhileLow = 0;
    for (int frame = 0; frame < 90; ++frame) {
        // Plays the frame as well as counting its shots, so the height read next belongs to the
        // same frame.
        int shots = shotsInFrame();
        highest = std::max(highest, turret->position[1]);
        (turret->position[1] >= gPlayHeight + 20 ? shotsWhileHigh : shotsWhileLow) += shots;
    }
    EXPECT_NEAR(highest, 350, 2);
    EXPECT_GT(shotsWhileLow, 0) << "it fires low down";
    EXPECT_EQ(shotsWhileHigh, 0) << "no shots during the rise";
    EXPECT_TRUE(turret->flipped);
    EXPECT_FALSE(turret->beforeFirstFlip);
    EXPECT_NEAR(turret->position[2], FIELD_Z, 1e-2f);
    EXPECT_FLOAT_EQ(turret->position[1], gPlayHeight);

    float x = turret->position[0];
    play(300 + 90);
    // The side it rolls to depends on where the flip ended: from x 400 or more it must finish
    // below 350, otherwise at 450 or beyond.
    EXPECT_TRUE(x >= 400 ? turret->position[0] < 350 : turret->position[0] >= 450) << "to the other half";
    EXPECT_FLOAT_EQ(turret->bank, 0) << "a whole roll lands level";

    // Only the flipping turret frees the slot.
    waiting->dead = true;
    play();
    EXPECT_TRUE(gFlipDiveActive);
    turret->dead = true;
    play();
    EXPECT_FALSE(gFlipDiveActive);
}

TEST_F(EnemyDive, ExtrasSwoopInFromTheSideAndKeepApart)
{
    moveShip(700);
    CTheEnemyBase* first = bringExtra(1);
    int swoop = first->flyInSeconds * 60;
    float startX = first->position[0];
    play(swoop / 2);
    EXPECT_NEAR(first->position[1], first->extraEntryHeight + (gPlayHeight - first->extraEntryHeight) * 0.5f, 20);
    EXPECT_GT(std::fabs(first->position[0] - startX), 10) << "coming in from its side";
    // The rest of the swoop and one frame more; subtracting the first half keeps an odd length
    // whole: 75 is played as 37 and then 39.
    play(swoop - swoop / 2 + 1);
    EXPECT_FLOAT_EQ(first->position[1], gPlayHeight);
    EXPECT_TRUE(first->phaseDone[0]);

    CTheEnemyBase* second = bringExtra(2);
    // Both extras are set down as if their entry were over, heading the same way, so a heading
    // that differs after one frame comes from that frame alone. Position and node are both written
    // to keep them in step.
    for (CTheEnemyBase* extra : {first, second}) {
        extra->phaseDone[0] = extra->phaseDone[1] = true;
        extra->position[1] = gPlayHeight;
        extra->headingNegative = false;
        extra->node->setPosition(Ogre::Vector3(extra->position));
    }
    first->position[0] = 300;
    second->position[0] = 360;
    first->node->setPosition(Ogre::Vector3(first->position));
    second->node->setPosition(Ogre::Vector3(second->position));
    play();
    EXPECT_FALSE(first->headingNegative) << "slot 1 heads for the ship";
    EXPECT_TRUE(second->headingNegative) << "slot 2 turns away from slot 1";
}

} // namespace
