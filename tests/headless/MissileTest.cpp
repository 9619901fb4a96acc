// Homing missiles: the launch, armour, explosions and bonuses, homing and
// the pool's limit.

#include "tests/headless/CombatFixture.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"

#include <OgreSceneNode.h>

using namespace CombatTest;

namespace {

class Missile : public CombatFixture {
protected:
    // A missile in flight past its launch, heading for the near edge.
    static CTheMissile* flying(float x, float z)
    {
        CTheMissile* missile = launchMissile(x, gPlayHeight, z, nullptr);
        // A missile still launching ignores what touches it, so without this the first touches of
        // a test would have no effect.
        missile->launching = false;
        missile->hit = false;
        return missile;
    }

    static CCollideableObject* partnerShot(int laserKind)
    {
        CTheLaser* laser = startLaser(laserKind, 0, gPlayHeight, 0, true);
        // The shot goes back to its pool at once and serves only as a partner for touch(), so
        // repeated calls do not use the pool up. This relies on the pool's cursor still standing
        // on the node that startLaser just took.
        returnHome(gObjectLists[LIST_LASERS]->current);
        return laser;
    }
};

TEST_F(Missile, IgnoresEverythingUntilItHasLeftItsLauncher)
{
    CTheEnemyBase* launcher = enemyAt(3, 400, CAMERA_Z - 200);
    CTheMissile* missile = launchMissile(400, gPlayHeight, launcher->position[2], launcher);
    EXPECT_EQ(gActiveMissileCount, 1);
    EXPECT_EQ(missile->armour, 50);
    int ticks = 0;
    // The bound of 100 ticks lets a missile that never clears its launcher fail the checks below
    // instead of hanging the test.
    while (missile->launching && ticks < 100) {
        touch(missile, partnerShot(LASER_PLAIN));
        missile->update();
        ++ticks;
    }
    EXPECT_EQ(missile->armour, 50) << "no shot counted while launching";
    // Depth grows toward the near edge, so the launch is over once the missile's rear has passed
    // the launcher's front.
    EXPECT_GT(missile->position[2] - missile->halfSize[2], launcher->position[2] + launcher->halfSize[2]);
    EXPECT_GT(ticks, 1);
    // The missile started at the launcher's own depth, so the distance between them is the whole
    // way flown: speed times ticks.
    EXPECT_NEAR(missile->node->getPosition().z - launcher->position[2], gMissileSpeed * ticks, 1e-3)
        << "straight toward the near edge meanwhile";
    // The same shot that had no effect during the launch now costs 10 of the 50 armour.
    touch(missile, partnerShot(LASER_PLAIN));
    missile->update();
    EXPECT_EQ(missile->armour, 40);
}

TEST_F(Missile, ArmourTakesFiveShotsOrOneBeam)
{
    CTheMissile* missile = flying(400, CAMERA_Z - 200);
    // Four shots at 10 each leave 50 - 40 = 10, and the missile lives on; the fifth brings it to
    // zero.
    for (int shots = 0; shots < 4; ++shots) {
        touch(missile, partnerShot(LASER_PLAIN));
        missile->update();
    }
    EXPECT_EQ(missile->armour, 10);
    EXPECT_FALSE(missile->dead);
    touch(missile, partnerShot(LASER_PLAIN));
    missile->update();
    EXPECT_TRUE(missile->dead);
    EXPECT_EQ(activeOf(LIST_EMITTERS), 1);

    CTheMissile* second = flying(300, CAMERA_Z - 200);
    touch(second, partnerShot(LASER_POWER_BEAM));
    second->update();
    EXPECT_TRUE(second->dead);
}

TEST_F(Missile, ExplodesOnBodiesAndPassesTheBarrierAndPowerups)
{
    CTheEnemyBase* live = enemyAt(1, 400, CAMERA_Z);
    CTheEnemyBase* falling = enemyAt(2, 400, CAMERA_Z);
    // A falling enemy still sets the missile off, but its case expects no score and no bonus.
    falling->state = STATE_DYING;
    // Taken straight from its pool without being put into play; it is needed only as something to
    // touch.
    CCollideableObject* powerup = gObjectLists[LIST_POWERUPS]->head->collideable();
    struct Case {
        const char* what;
        CCollideableObject* partner;
        bool explodes;
        int score;
    } cases[] = {
        {"live enemy", live, true, 2000},
        {"falling enemy", falling, true, 0},
        {"ship", gHero, true, 0},
        {"barrier", gShield, false, 0},
        {"power-up", powerup, false, 0},
    };
    for (const Case& c : cases) {
        gLevelScore = 0;
        CTheMissile* missile = flying(400, CAMERA_Z - 200);
        // Read before the update: a missile that flies on flips the toggle in that update, so a
        // changed value shows that it went on with its flight.
        bool toggle = gMissileSoundToggle;
        touch(missile, c.partner);
        missile->update();
        EXPECT_EQ(missile->dead, c.explodes) << c.what;
        EXPECT_EQ(gLevelScore, c.score) << c.what;
        EXPECT_EQ(activeOf(LIST_BONUSES), c.score ? 1 : 0) << c.what;
        EXPECT_EQ(activeOf(LIST_EMITTERS), c.explodes ? 1 : 0) << c.what;
        if (!c.explodes) {
            EXPECT_NE(gMissileSoundToggle, toggle) << c.what;
        }
        // Each case has to start with no burst, bonus or missile left over. Marking them and
        // letting play() send them home keeps the counts at 0 or 1; without it the three missiles
        // of the pool would be used up before the fifth case.
        missile->dead = true;
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
            node->nonCollideable()->finished = true;
        play();
    }
}

TEST_F(Missile, AimsTheShorterWayRoundAtTheShip)
{
    // Yaw 180 faces the near edge, 270 the right, 0 away. The target is not wrapped into 0 to 360,
    // so that the turn runs the shorter way: from 300 the direction 100 becomes 460, 160 degrees
    // up instead of 200 down, and from 100 the direction 315 becomes -45, 145 down instead of 215
    // up.
    struct Case {
        const char* what;
        float yaw;
        float dx, dz; // the ship from the missile
        float target;
    } cases[] = {
        {"straight ahead", 180, 0, 100, 180},
        {"straight behind", 180, 0, -100, 0},
        {"ahead to the left, turning up through 360", 300, -100 * 0.9848f, 100 * 0.1736f, 460},
        {"to the right", 180, 100, 0, 270},
        {"behind to the right, from a low yaw", 100, 70.71f, -70.71f, -45},
    };
    for (const Case& c : cases) {
        CTheMissile* missile = flying(400, CAMERA_Z - 200);
        // Past its straight phase and not yet turning, the missile picks a new target in the very
        // next update.
        missile->straightPhase = false;
        missile->turning = false;
        missile->yaw = c.yaw;
        gHero->position[0] = 400 + c.dx;
        gHero->position[2] = CAMERA_Z - 200 + c.dz;
        missile->update();
        EXPECT_NEAR(missile->targetYaw, c.target, 0.05f) << c.what;
        // A missile already facing the ship has nothing to turn, so equal yaws are accepted too.
        EXPECT_TRUE(missile->turning || missile->yaw == missile->targetYaw) << c.what;
        missile->dead = true;
        play();
    }
}

TEST_F(Missile, HomesOnceItReachesTheMiddleOfTheField)
{
    // At 3 a tick it stands at camera depth - 48 after four updates, past the mark at - 50, and
    // the fifth update ends the straight phase.
    CTheMissile* missile = flying(400, gCameraPos.z - 60);
    gHero->position[0] = 700;
    int straight = 0;
    while (missile->straightPhase && straight < 10) {
        missile->update();
        ++straight;
    }
    EXPECT_EQ(straight, 5) << "3 per tick from camera depth - 60 to camera depth - 50";
    for (int tick = 0; tick < 10; ++tick)
        missile->update();
    EXPECT_GT(missile->yaw, 180) << "turning toward the ship on its right";
    // The tolerance covers one turning tick more or less, since the tick that ends the straight
    // phase need not turn.
    EXPECT_NEAR(missile->yaw, 180 + 2 * 10, 2.5f) << "2 degrees per tick";
    EXPECT_GT(missile->node->getPosition().x, 400);
}

TEST_F(Missile, LeavesByTheBoundsAndTrailsSmoke)
{
    CTheMissile* wall = flying(gShotMaxX + 1, CAMERA_Z - 200);
    wall->update();
    EXPECT_TRUE(wall->dead);
    EXPECT_EQ(activeOf(LIST_EMITTERS), 1) << "it bursts at a side wall";

    // The count of emitters stays at 1 because the burst of the first missile is still active; a
    // second burst would make it 2.
    CTheMissile* away = flying(400, gOuterZMax + 1);
    away->straightPhase = false;
    away->update();
    EXPECT_TRUE(away->dead);
    EXPECT_EQ(activeOf(LIST_EMITTERS), 1) << "gone past the near bound without a burst";

    CTheMissile* trailing = flying(400, CAMERA_Z - 300);
    // The burst above may have left puffs of its own, so only the increase is counted.
    int before = activeParticles(PARTICLE_PUFF);
    for (int tick = 0; tick < 4; ++tick)
        trailing->update();
    EXPECT_EQ(activeParticles(PARTICLE_PUFF) - before, 2) << "a puff every second tick";
}

TEST_F(Missile, ThreeInFlightAtMost)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(launchMissile(300 + 50 * i, gPlayHeight, CAMERA_Z - 200, nullptr), nullptr);
    // With all three missiles out the launch returns null, which a caller has to expect.
    EXPECT_EQ(launchMissile(500, gPlayHeight, CAMERA_Z - 200, nullptr), nullptr);
    EXPECT_EQ(gActiveMissileCount, 3);
    // Setting the flag relinks nothing, so following next is sound here; the nodes leave the list
    // only in play(), which also brings the count down.
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_MISSILES)
            node->collideable()->dead = true;
    play();
    EXPECT_EQ(gActiveMissileCount, 0);
}

} // namespace
