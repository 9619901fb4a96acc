// The bosses' modes and weapons, and each boss's own phases: boss 1's
// tubes, boss 2's charged beam, boss 3's blade robots, boss 4's turret and
// boss 5's walk.

#include "tests/headless/EnemyFixture.h"
#include "app/Activity.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/BossKinds.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"

#include <OgreSceneNode.h>

#include <cmath>
#include <vector>

using namespace EnemyTest;

namespace {

// Puts a boss on its level, then sets timers, flags and positions by hand so that a test reaches
// the moment it wants without playing up to it. The ship is invulnerable, so a boss's fire cannot
// end a test early.
class BossModes : public EnemyFixture {
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        gHero->invulnerable = true;
    }

    // The boss on its level, its entry played out.
    static CTheBossBase* arrived(int number)
    {
        CTheBossBase* boss = bringBoss(number);
        // The tests that start here rely on the entry being over after these ticks; the check
        // below shows it if the entry ever grows longer.
        play(241);
        EXPECT_EQ(boss->state, STATE_DIVING);
        return boss;
    }

    // Lasers the call made.
    template <class Call>
    static int lasersFrom(Call call)
    {
        // This is a net count: a laser that left the list during the call would hide one that was
        // made.
        int before = activeOf(LIST_LASERS);
        call();
        return activeOf(LIST_LASERS) - before;
    }
};

TEST_F(BossModes, GunsFireVolleysAtAShipInRange)
{
    CTheBossBase* boss = arrived(1);
    gSpeedFactor = 1;
    // Only the first gun is enabled, with its timers run out, so every laser counted below comes
    // from it and the first can come at tick 0.
    for (int gun = 0; gun < 6; ++gun) {
        boss->gunDelays[gun] = boss->gunTimers[gun] = 0;
        boss->gunEnabled[gun] = gun == 0;
    }
    moveShip(boss->position[0], boss->position[2] + 200);
    std::vector<int> ticks;
    for (int tick = 0; tick < 195; ++tick)
        if (lasersFrom([boss] { boss->fireGuns(); }) > 0)
            ticks.push_back(tick);
    // Shots come 6 ticks apart, and the next volley starts 180 ticks after the last shot: 12 + 180
    // = 192. The loop ends at tick 194, before that volley's second shot at 198.
    EXPECT_EQ(ticks, (std::vector<int>{0, 6, 12, 192})) << "three shots, then 180 ticks of pause";

    struct Case {
        float ahead, side;
        bool narrow, inRange;
    };
    // The range starts at 100 ahead and ends before 600. To the side it ends before 150, or before
    // 70 with the narrow aim. The cases stand on both sides of these limits.
    const Case cases[] = {{100, 0, false, true},  {600, 0, false, false}, {599, 149, false, true},
                          {300, 150, false, false}, {300, 69, true, true},  {300, 70, true, false},
                          {99, 0, false, false}};
    for (const Case& c : cases) {
        boss->narrowAim = c.narrow;
        moveShip(boss->position[0] + c.side, boss->position[2] + c.ahead);
        EXPECT_EQ(boss->shipInGunRange(), c.inRange) << c.ahead << " " << c.side << " " << c.narrow;
    }
}

// A boss holds its fire above its firing height, as it climbs away or comes
// down again, and fires below it.
TEST_F(BossModes, ABossFiresOnlyBelowItsFiringHeight)
{
    CTheBossBase* boss = arrived(1);
    gSpeedFactor = 1;
    for (int gun = 0; gun < 6; ++gun)
        boss->gunEnabled[gun] = gun == 0;
    struct Case {
        float height;
        bool fires;
    };
    // The limit itself is too high: a boss at 99 fires and one at 100 does not.
    for (const Case& c : {Case{gPlayHeight, true}, Case{99, true}, Case{100, false}, Case{300, false}}) {
        boss->position[1] = c.height;
        // A shot in the case before would leave the gun waiting, and a silent gun would then look
        // like the effect of height.
        boss->gunDelays[0] = boss->gunTimers[0] = 0;
        moveShip(boss->position[0], boss->position[2] + 200);
        EXPECT_EQ(lasersFrom([boss] { boss->strike(); }) > 0, c.fires) << "at height " << c.height;
    }
}

// A new sweep of the laser mode sets off toward the ship, on whichever side
// of the boss the ship is.
TEST_F(BossModes, ANewSweepSetsOffTowardTheShipOnEitherSide)
{
    CTheBossBase* boss = arrived(1);
    gSpeedFactor = 1;
    for (float side : {-300.0f, 300.0f}) {
        boss->phaseTimer = 1000;
        boss->advancePhase = boss->turnDone = false;
        // Starting the wrong way round proves that the ship's side decides. With the ship at -300
        // the flag starts false and has to turn true, and x has to fall.
        boss->movingLeft = side > 0; // the other way
        // Speed left from the first side would carry the boss the wrong way at the start of the
        // second.
        boss->speedX = 0;
        moveShip(boss->position[0] + side, boss->position[2] + 200);
        const float x = boss->position[0];
        for (int tick = 0; tick < 10; ++tick)
            boss->moveLaserMode();
        EXPECT_EQ(boss->movingLeft, side < 0) << "the ship at " << side;
        EXPECT_EQ(boss->position[0] < x, side < 0) << "the ship at " << side;
    }
}

TEST_F(BossModes, LevellingOffFollowsTheMotionNotTheRoll)
{
    CTheBossBase* boss = arrived(1);
    // When moving left the fitting roll is negative. So 5 snaps to 0 at once, while -5 eases
    // toward level by 0.2 a tick, scaled by the speed factor.
    boss->roll = 5;
    boss->movingLeft = true;
    boss->levelOff();
    EXPECT_FLOAT_EQ(boss->roll, 0) << "a roll of the other sign snaps level";
    boss->roll = -5;
    boss->levelOff();
    EXPECT_FLOAT_EQ(boss->roll, -5 + 0.2f * gSpeedFactor);
}

TEST_F(BossModes, AMissileBossThatPassedTheShipBacksOffOnlyWhenNear)
{
    CTheBossBase* boss = arrived(1);
    boss->setMode(BOSS_MODE_MISSILE);
    boss->positioned = true;
    boss->backOffTimer = 0;
    // Ahead of a boss means a larger z. At BOSS_FIELD_Z - 450 the ship is behind both positions
    // tried below, so both set backingOff and only the nearer one moves the boss.
    moveShip(400, BOSS_FIELD_Z - 450); // far up the field
    struct Case {
        float z;
        bool moves;
    };
    for (const Case& c : {Case{BOSS_FIELD_Z - 300, false}, Case{BOSS_FIELD_Z, true}}) {
        boss->position[2] = c.z;
        // Speed gained in one case must not move the boss in the next.
        boss->speedZ = 0;
        boss->moveMissileMode();
        EXPECT_TRUE(boss->backingOff);
        EXPECT_EQ(boss->position[2] < c.z, c.moves) << c.z;
    }
    // With the ship ahead once more, a single call clears the flag and sets the timer that was
    // zeroed above running again.
    moveShip(400, BOSS_SHIP_Z);
    boss->moveMissileMode();
    EXPECT_FALSE(boss->backingOff) << "the ship is ahead again";
    EXPECT_GT(boss->backOffTimer, 0);
}

TEST_F(BossModes, BossOneOpensItsTubesForTheMissilePhase)
{
    CTheBoss1* boss = static_cast<CTheBoss1*>(arrived(1));
    // A mode timer at zero makes the change due on the next tick. The tubes start to open then,
    // but the mode itself waits for them.
    boss->modeTimer = 0;
    play();
    EXPECT_TRUE(boss->tubesOpen);
    play(170);
    EXPECT_EQ(boss->mode, BOSS_MODE_LASER) << "until the tubes stand open";
    EXPECT_TRUE(boss->gunEnabled[0]);
    play(10);
    // An angle of 0 is fully open. The switch falls between 171 and 181 ticks after the timer ran
    // out, and it trades the first two guns for the third with its narrow aim.
    EXPECT_FLOAT_EQ(boss->tubeAngle, 0);
    EXPECT_EQ(boss->mode, BOSS_MODE_MISSILE);
    EXPECT_FALSE(boss->gunEnabled[0]);
    EXPECT_FALSE(boss->gunEnabled[1]);
    EXPECT_TRUE(boss->gunEnabled[2]);
    EXPECT_TRUE(boss->narrowAim);

    boss->modeTimer = 0;
    // The way back does not wait: the mode and guns change in this one tick, while the tubes have
    // only begun to leave 0.
    play();
    EXPECT_EQ(boss->mode, BOSS_MODE_LASER) << "back to the guns at once";
    EXPECT_TRUE(boss->gunEnabled[0]);
    EXPECT_GT(boss->tubeAngle, 0);
    EXPECT_LT(boss->tubeAngle, 10) << "while the tubes close";
}

TEST_F(BossModes, BossTwoSwingsItsPodsOutChargesAndFiresItsBeam)
{
    CTheBoss2* boss = static_cast<CTheBoss2*>(arrived(2));
    boss->modeTimer = 0;
    int frame = 0;
    // The cap keeps a boss that never changes mode from hanging the test; the frame count then
    // fails the check below.
    for (; frame < 400 && boss->mode != BOSS_MODE_CHARGE; ++frame)
        play();
    EXPECT_NEAR(frame, 61, 2) << "the pods swing out over a second";
    EXPECT_TRUE(boss->podsDeployed);
    // The charge is timed only from here, since the boss first has to move into position.
    for (frame = 0; frame < 600 && !boss->positioned; ++frame)
        play();
    ASSERT_TRUE(boss->positioned);

    std::vector<int> stages;
    for (frame = 0; frame < 300 && !boss->firing; ++frame) {
        play();
        // Only changes are recorded, so the list shows the order of the stages and not their
        // length. The last 0 shows the stage is already reset when the beam fires.
        if (stages.empty() || stages.back() != boss->stage)
            stages.push_back(boss->stage);
    }
    EXPECT_NEAR(frame, 240, 2) << "four seconds of charge";
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_TRUE(boss->beamOn);
    ASSERT_NE(boss->beamFirst, nullptr);
    ASSERT_NE(boss->beamSecond, nullptr);

    // One more tick moves the boss, so the beam must have been moved along with it to keep its
    // offset.
    play();
    EXPECT_FLOAT_EQ(boss->beamFirst->position[0], boss->position[0] + boss->beamOffsets[0][0])
        << "the beam follows the boss";
    for (frame = 0; frame < 200 && boss->mode == BOSS_MODE_CHARGE; ++frame)
        play();
    EXPECT_EQ(boss->mode, BOSS_MODE_LASER) << "back to the guns once the beam is over";
    EXPECT_FALSE(boss->podsOut);
}

TEST_F(BossModes, ARetreatCutsTheChargeShort)
{
    CTheBossBase* boss = arrived(3);
    boss->setMode(BOSS_MODE_CHARGE);
    EXPECT_FALSE(boss->chargeDone);
    // Retreating in the middle of a charge has to set chargeDone itself, because the charge will
    // not run to its end.
    boss->setMode(BOSS_MODE_RETREAT);
    EXPECT_TRUE(boss->chargeDone) << "no beam will come to wait for";
}

TEST_F(BossModes, BossThreeDropsBladeRobotsOnTheSideAwayFromIt)
{
    CTheBoss3* boss = static_cast<CTheBoss3*>(arrived(3));
    boss->modeTimer = 1e6f;
    struct Case {
        float x;
        int firstColumn; // -1: none
    };
    // At x 600 the robot takes one of columns 0 to 2, and at x 200 one of columns 7 to 9. From 300
    // to 500, both ends included, the boss is too central and drops nothing.
    for (const Case& c : {Case{600, 0}, Case{200, 7}, Case{400, -1}, Case{300, -1}, Case{500, -1}}) {
        // Robots from earlier cases would still hold their places in the grid, and a taken place
        // could change the outcome.
        std::fill(std::begin(gFormationGrid), std::end(gFormationGrid), nullptr);
        boss->position[0] = c.x;
        // 420 ticks are the 7 seconds between drops, so a drop is due at the very next call.
        boss->dropTimer = 420;
        boss->dropPending = true;
        boss->droppedEnemy = nullptr;
        boss->cyclePods();
        if (c.firstColumn < 0) {
            EXPECT_EQ(boss->droppedEnemy, nullptr) << c.x;
            EXPECT_FLOAT_EQ(boss->dropTimer, 0) << "another 7 s";
            continue;
        }
        CTheEnemyBase* robot = boss->droppedEnemy;
        ASSERT_NE(robot, nullptr) << c.x;
        EXPECT_EQ(robot->kind, 7);
        EXPECT_EQ(robot->state, STATE_FLYING_IN);
        EXPECT_EQ(robot->row, 3);
        EXPECT_GE(robot->column, c.firstColumn);
        EXPECT_LE(robot->column, c.firstColumn + 2);

        // Setting the state by hand skips the flight in. The next call finds the robot in its
        // place, sends it off on its blade dive and restarts the drop timer.
        robot->state = STATE_IN_FORMATION; // it has arrived
        boss->cyclePods();
        EXPECT_EQ(robot->state, STATE_DIVING);
        EXPECT_EQ(robot->diveType, DIVE_BLADE);
        EXPECT_FLOAT_EQ(boss->dropTimer, 0);
    }
}

TEST_F(BossModes, BossFoursTurretTracksTheShipTheShorterWay)
{
    CTheBossBase* boss = arrived(4);
    CTheBoss4* turretBoss = static_cast<CTheBoss4*>(boss);
    moveShip(boss->position[0], boss->position[2] + 200);
    boss->turretTurning = false;
    turretBoss->aimTurret();
    EXPECT_FLOAT_EQ(boss->turretTarget, 180) << "straight ahead";

    // A ship at heading 100 seen from a turret at 300: up through 360.
    float heading = Ogre::Degree(10).valueRadians();
    // Heading 180 points straight ahead, toward larger z, so this offset of 10 degrees past the
    // side gives heading 100.
    moveShip(boss->position[0] - 300 * std::cos(heading), boss->position[2] + 300 * std::sin(heading));
    boss->turretAngle = 300;
    boss->turretTurning = false;
    turretBoss->aimTurret();
    // From 300, going down to 100 is 200 degrees, but going up to 100 + 360 = 460 is only 160, so
    // the target is left above 360.
    EXPECT_NEAR(boss->turretTarget, 460, 0.1f);
    for (int tick = 0; tick < 12; ++tick)
        turretBoss->aimTurret();
    // The turn stops at 300 + 60 = 360, short of 460, and the cleared flag lets the next call aim
    // afresh at where the ship is by then.
    EXPECT_NEAR(boss->turretAngle, 360, 0.1f) << "at most 60 degrees before it aims again";
    EXPECT_FALSE(boss->turretTurning);

    // Its shots fly on the play plane, where the ship is.
    boss->gunTimers[0] = 0;
    int before = activeOf(LIST_LASERS);
    boss->fireTurret();
    EXPECT_EQ(activeOf(LIST_LASERS) - before, 2);
    // The active list mixes lasers with other collideables, so the home list tells them apart.
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        if (node->homeListId != LIST_LASERS)
            continue;
        EXPECT_LT(std::fabs(node->collideable()->position[1] - gPlayHeight), 5);
    }
}

TEST_F(BossModes, BossFiveWalksInThenStopsToScream)
{
    // This boss skips arrived(): it is in STATE_DIVING from the start, and its entry is the
    // walk-in mode.
    CTheBoss5* boss = static_cast<CTheBoss5*>(bringBoss(5));
    EXPECT_EQ(boss->kind, 5);
    EXPECT_EQ(boss->mode, BOSS_MODE_WALK_IN);
    EXPECT_EQ(boss->state, STATE_DIVING);
    // The walk lasts through tick 600, and the very next tick swaps walking for screaming, so the
    // two flags are not set together.
    play(600);
    EXPECT_TRUE(boss->walking);
    play();
    EXPECT_TRUE(boss->screaming);
    EXPECT_FALSE(boss->walking);
    EXPECT_EQ(activeOf(LIST_LASERS), 0) << "the walk-in never fires";
}

} // namespace
