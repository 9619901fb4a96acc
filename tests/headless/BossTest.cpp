// The bosses' shared base: the entry, the damage stages, the retreat with
// its extra enemies and the return, and the defeat that ends the level.

#include "tests/headless/EnemyFixture.h"
#include "tests/headless/BossFightPlayer.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "objects/BossKinds.h"
#include "objects/Enemies.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"

#include <OgreSceneNode.h>

#include <vector>

using namespace EnemyTest;

namespace {

// Each test starts with boss 1 freshly brought in. Contacts are flagged by hand with touch() and
// answered in the play() tick that follows, so energy, stage and mode are read after at least one
// tick.
class Boss : public EnemyFixture {
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        boss = bringBoss(1);
    }

    // Plays the entry path out.
    void arrive() { play(241); }

    // Puts a shot in contact without flying it there, then plays one tick so the boss reacts. The
    // boss also moves on by that tick. With launching set, the shot counts as still in the gun.
    void hitWith(int laserKind, bool launching = false)
    {
        CTheLaser* shot = idleShot(laserKind);
        shot->launching = launching;
        touch(boss, shot);
        play();
    }

    // Takes the dropped power-ups away: lying on the boss, they would be the
    // contact the collision pass reports last.
    static void clearPowerups()
    {
        // Marking them dead is enough to take them out of the counts, which skip dead objects. The
        // tick afterwards lets play deal with them before the next contact is flagged.
        for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
            if (node->collideable()->category == CATEGORY_POWERUP)
                node->collideable()->dead = true;
        play();
    }

    CTheBossBase* boss = nullptr;
};

TEST_F(Boss, ItEntersFromBeyondTheFarEdgeAndHoversBeforeTheShip)
{
    EXPECT_EQ(boss->state, STATE_FLYING_IN);
    EXPECT_EQ(Ogre::Vector3(boss->position), Ogre::Vector3(400, gPlayHeight + 300, gFieldZMin - 300));
    EXPECT_EQ(boss->energy, BOSS_ENERGY);
    // 120 + 1 + 120 ticks make up the 241 that arrive() plays. Splitting them here pins the
    // half-way sound to tick 121.
    play(120);
    EXPECT_FALSE(boss->halfwayPlayed);
    play(1);
    EXPECT_TRUE(boss->halfwayPlayed) << "the half-way sound after 120 ticks";
    play(120);
    EXPECT_EQ(boss->state, STATE_DIVING);
    EXPECT_EQ(boss->mode, BOSS_MODE_LASER);
    EXPECT_NEAR(boss->position[1], gPlayHeight, 1e-3f);
    // An unturned node looks along negative z. Turning that axis by the boss's orientation must
    // give nearly +z, the direction from the far edge toward the ship.
    Ogre::Vector3 facing = boss->node->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    EXPECT_GT(facing.z, 0.99f) << "it faces the ship";

    // Brought in by the advance into its level, it starts behind the
    // section the camera scrolls to.
    gLevelAdvancing = true;
    // The start depth is then counted from the scroll target instead of the current field: 600
    // beyond -2000 gives -2600.
    gScrollTargetZ = -2000;
    boss->activate();
    EXPECT_FLOAT_EQ(boss->position[2], -2600);
    // The flag is global, so it is put back rather than left on for whatever runs next.
    gLevelAdvancing = false;
}

TEST_F(Boss, ThreeStagesBelowSixFourAndTwoThousand)
{
    arrive();
    // A plain shot costs 10, so 200 of them take 2000 and stop exactly on the first threshold. The
    // 201st brings the energy to 5990 and passes the stage.
    for (int shot = 0; shot < 200; ++shot)
        hitWith(LASER_PLAIN);
    EXPECT_EQ(boss->energy, 6000);
    EXPECT_EQ(boss->stagesPassed, 0) << "6000 itself passes no stage";
    hitWith(LASER_PLAIN);
    EXPECT_EQ(boss->stagesPassed, 1);
    EXPECT_TRUE(boss->smoking);
    EXPECT_EQ(boss->mode, BOSS_MODE_RETREAT);
    EXPECT_EQ(boss->state, STATE_IN_FORMATION);
    EXPECT_EQ(activeCollideables(CATEGORY_POWERUP, POWERUP_POINTS), 1);

    // One hit across two thresholds passes one stage; the next the next.
    clearPowerups();
    // The beam costs 50 and leaves 1970, below both 4000 and 2000, yet only the second stage is
    // passed. The third waits for the next hit, the plain shot that brings the energy to 1960.
    // Hits count even though the boss is already retreating.
    boss->energy = 2020;
    hitWith(LASER_POWER_BEAM);
    EXPECT_EQ(boss->stagesPassed, 2);
    EXPECT_EQ(activeCollideables(CATEGORY_POWERUP, POWERUP_FIRST_AID), 1);
    clearPowerups();
    hitWith(LASER_PLAIN);
    EXPECT_EQ(boss->stagesPassed, 3);
    EXPECT_EQ(activeCollideables(CATEGORY_POWERUP, POWERUP_RAPID_FIRE), 1);
    EXPECT_EQ(boss->energy, 1960);
}

TEST_F(Boss, OnlyTheShipsShotsOutOfTheGunAndUnprotectedRamsHurtIt)
{
    arrive();
    hitWith(LASER_PLAIN, true);
    hitWith(LASER_RED);
    CTheMissile* missile = static_cast<CTheMissile*>(gObjectLists[LIST_MISSILES]->takeNext()->collideable());
    touch(boss, missile);
    play();
    gHero->invulnerable = true;
    touch(boss, gHero);
    play();
    // One check covers four contacts: the shot still launching, the red laser, the missile and the
    // protected ship. If it fails, any of them may have cost energy.
    EXPECT_EQ(boss->energy, BOSS_ENERGY);
    gHero->invulnerable = false;
    touch(boss, gHero);
    play();
    EXPECT_EQ(boss->energy, BOSS_ENERGY - 25);

    // The robot is a ram like the ship's and costs the boss another 25, which makes 50 in all. The
    // boss's side speed of 2 gives the robot an impulse of 2 / 4 = 0.5.
    CTheEnemyBase* robot = enemyAt(1, 0, 0);
    boss->speedX = 2;
    touch(boss, robot);
    play();
    EXPECT_EQ(boss->energy, BOSS_ENERGY - 50);
    EXPECT_FLOAT_EQ(robot->impulse, 0.5f) << "a quarter of the boss's side speed";
}

TEST_F(Boss, ItRetreatsBeyondTheFarEdgeCallsTheExtrasAndComesBack)
{
    arrive();
    // An extra still in play from before is counted on (the boss returns
    // when the count reaches 0).
    CTheEnemyBase* straggler = enemyAt(1, 100, BOSS_FIELD_Z);
    straggler->extra = true;
    gExtraSlots[0] = straggler;
    gExtraAlive = 1;
    // 6005 less the beam's 50 is 5955, just under the first threshold, so this one hit starts the
    // retreat.
    boss->energy = 6005;
    hitWith(LASER_POWER_BEAM);
    EXPECT_EQ(boss->mode, BOSS_MODE_RETREAT);
    // Starting the retreat leaves the count alone. The extras are called later, on the way out.
    EXPECT_EQ(gExtraAlive, 1);

    float y = boss->position[1];
    // The frame limit turns a boss that never gets away into a failure of the assertion below
    // instead of an endless loop.
    for (int frame = 0; frame < 2000 && boss->state != STATE_AWAY; ++frame)
        play();
    ASSERT_EQ(boss->state, STATE_AWAY);
    EXPECT_GT(boss->position[1], y) << "it climbs away";
    // The boss's whole depth is added to the 300 units, so no part of it is still near the edge
    // when it goes idle.
    EXPECT_LT(boss->position[2], gCameraPos.z - 300 - boss->size[2]);
    EXPECT_TRUE(boss->extrasCalled);
    EXPECT_TRUE(gExtraBossNext) << "the extras are to bring it back";
    play(60);
    EXPECT_EQ(boss->state, STATE_AWAY) << "idle until its return";

    // The return is called directly here, without waiting for the extras to be shot down. From
    // then on it flies the same 241-tick entry as the first time.
    boss->reenter();
    EXPECT_EQ(boss->state, STATE_FLYING_IN);
    EXPECT_GE(boss->position[0], boss->halfSize[0] + 10);
    arrive();
    EXPECT_EQ(boss->state, STATE_DIVING);
    EXPECT_EQ(boss->mode, BOSS_MODE_LASER);
    EXPECT_EQ(boss->stagesPassed, 1) << "stages and energy stay";
    EXPECT_EQ(boss->energy, 5955);
}

TEST_F(Boss, ItComesBackBetweenItsWalls)
{
    arrive();
    // One entry between the walls would not show that others are too, so the check is repeated. No
    // tick is played in between, so the position read is the one reenter() set.
    for (int entry = 0; entry < 100; ++entry) {
        boss->reenter();
        EXPECT_GE(boss->position[0], boss->xMin);
        EXPECT_LE(boss->position[0], boss->xMax);
    }
}

TEST_F(Boss, DefeatedForFiveThousandItsWreckEndsTheLevel)
{
    arrive();
    gLevelScore = 0;
    // A plain shot takes exactly these 10, so reaching 0 is already the defeat.
    boss->energy = 10;
    hitWith(LASER_PLAIN);
    EXPECT_EQ(boss->state, STATE_DYING);
    EXPECT_EQ(gLevelScore, BOSS_POINTS);
    EXPECT_EQ(activeCollideables(CATEGORY_POWERUP, POWERUP_EXTRA_LIFE), 1);
    clearPowerups();
    // A second hit on the wreck must neither push the energy below 0 nor award the points again.
    hitWith(LASER_POWER_BEAM);
    EXPECT_EQ(boss->energy, 0) << "the wreck takes no more hits";
    EXPECT_EQ(gLevelScore, BOSS_POINTS);

    float y = boss->position[1];
    float z = boss->position[2];
    // z keeps the last depth seen while the wreck was still alive. The loop breaks before the
    // activity check because the level's end may start in the very frame the wreck dies.
    for (int frame = 0; frame < 3000 && !boss->dead; ++frame) {
        play();
        if (boss->dead)
            break;
        EXPECT_EQ(runningActivities(ACT_LEVEL_COMPLETE), 0) << "not before the wreck has gone";
        z = boss->position[2];
    }
    EXPECT_GT(boss->position[1], y) << "the wreck rises";
    EXPECT_GT(z, gOuterZMax);
    EXPECT_TRUE(gHero->invulnerable);
    EXPECT_EQ(runningActivities(ACT_LEVEL_COMPLETE), 1);
    EXPECT_GE(runningActivities(ACT_AWARD_DISPLAY), 1);
    // The node goes back to the bosses' list one tick after the wreck is marked dead, not in the
    // same one.
    play();
    EXPECT_EQ(gBossNodes[0]->currentListId, LIST_BOSSES);
}

// A player's fight against each boss on its own level.
class BossFight : public EnemyFixture, public ::testing::WithParamInterface<int> {
protected:
    // 72000 frames, which is twenty minutes at 60 frames a second. It only ends a fight that never
    // finishes.
    static constexpr int FRAME_LIMIT = 60 * 60 * 20;
};

TEST_P(BossFight, PlainShotsTakeItThroughItsThreeStagesToItsDefeat)
{
    int number = GetParam();
    // As in play, after the level before it, whose drops a boss level keeps.
    defineLevel(number * 10 - 1);
    // Boss n is fought on level 10n, so boss 3 defines level 29 and then level 30.
    defineLevel(number * 10);
    CTheBossBase* boss = bringBoss(number);
    std::vector<int> stages;
    int frame = 0;
    for (; frame < FRAME_LIMIT && runningActivities(ACT_LEVEL_COMPLETE) == 0; ++frame) {
        steerAndFireAt(boss);
        play();
        // A stage is noted only when it changes, so the list holds the order of the stages. A
        // skipped, repeated or reversed one would show in the comparison below.
        if (stages.empty() || stages.back() != boss->stagesPassed)
            stages.push_back(boss->stagesPassed);
    }
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3})) << "frames played: " << frame;
    EXPECT_EQ(boss->state, STATE_DYING);
    EXPECT_EQ(runningActivities(ACT_LEVEL_COMPLETE), 1) << "frames played: " << frame;
}

INSTANTIATE_TEST_SUITE_P(EveryBoss, BossFight, ::testing::Values(1, 2, 3, 4, 5));

} // namespace
