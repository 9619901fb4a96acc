// The enemies' weapons: the volley rhythm, the line of fire, missiles, the
// aim of the turning guns and the charged beam.

#include "tests/headless/EnemyFixture.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelState.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/EnemyKinds.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <initializer_list>
#include <vector>

using namespace EnemyTest;

namespace {

class EnemyWeapons : public EnemyFixture {
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        gHero->invulnerable = true; // it stays in the line of fire
    }

    // The frames of the next `frames` in which shots went out.
    std::vector<int> firingFrames(int frames)
    {
        std::vector<int> found;
        for (int frame = 0; frame < frames; ++frame) {
            int shots = shotsInFrame();
            if (shots > 0) {
                EXPECT_EQ(shots, 2) << "a pair at frame " << frame;
                found.push_back(frame);
            }
        }
        return found;
    }

    struct AimCase {
        float dx, dz, target;
    };

    // Puts the ship at each offset from the aimer in turn and checks the
    // yaw that its next aim takes.
    static void expectAims(CTheEnemyBase* aimer, std::initializer_list<AimCase> cases)
    {
        float x = aimer->position[0], z = aimer->position[2];
        for (const AimCase& c : cases) {
            moveShip(x + c.dx, z + c.dz);
            aimer->turning = false;
            play();
            EXPECT_NEAR(aimer->aimYawTarget, c.target, 0.1f) << c.dx << " " << c.dz;
        }
    }
};

TEST_F(EnemyWeapons, VolleysFollowTheLevelsTuning)
{
    struct Case {
        bool extra;
        std::vector<int> frames;
        int watched;
    };
    // Three pairs 6 ticks apart, then the level's pause (half of it for an
    // extra enemy).
    const Case cases[] = {{false, {0, 7, 14, 165}, 170}, {true, {0, 7, 14, 90}, 95}};
    for (const Case& c : cases) {
        moveShip(cellX(5));
        CTheEnemyBase* enemy = place(1, 3, 5);
        enemy->extra = c.extra;
        gExtraAlive = c.extra ? 1 : 0;
        enemy->shotTimer = 0;
        EXPECT_EQ(firingFrames(c.watched), c.frames) << "extra " << c.extra;
        enemy->dead = true;
        play();
        gFormationGrid[35] = nullptr;
    }
}

TEST_F(EnemyWeapons, NoFireThroughTheFormationOrADiver)
{
    moveShip(cellX(5));
    CTheEnemyBase* back = place(1, 2, 5);
    CTheEnemyBase* front = place(1, 3, 5);
    back->shotTimer = 0;
    front->shotTimer = 1e6f;
    EXPECT_TRUE(firingFrames(30).empty()) << "a row-3 enemy holds its column";
    front->dead = true;
    gFormationGrid[35] = nullptr;
    play();
    EXPECT_FALSE(firingFrames(2).empty());

    CTheEnemyBase* diver = enemyAt(2, 0, FIELD_Z);
    gDiveEnemy = diver;
    CTheEnemyBase* shooter = place(1, 3, 2);
    struct Case {
        float dx;
        bool clear;
    };
    for (const Case& c : {Case{70, false}, Case{70.5f, true}, Case{-70, false}, Case{200, true}}) {
        diver->position[0] = shooter->position[0] + c.dx;
        EXPECT_EQ(shooter->lineOfFireClear(), c.clear) << c.dx;
    }
    gDiveEnemy = nullptr;
}

TEST_F(EnemyWeapons, ExtrasKeepOutOfEachOthersLineOfFire)
{
    CTheEnemyBase* left = enemyAt(1, 300, FIELD_Z);
    CTheEnemyBase* right = enemyAt(2, 360, FIELD_Z);
    left->extra = right->extra = true;
    gExtraSlots[0] = left;
    gExtraAlive = 1;
    EXPECT_TRUE(left->lineOfFireClear()) << "a single extra always has a clear line";
    gExtraSlots[1] = right;
    gExtraAlive = 2;
    EXPECT_FALSE(left->lineOfFireClear());
    EXPECT_FALSE(right->lineOfFireClear());
    right->position[0] = 390;
    EXPECT_TRUE(left->lineOfFireClear());
    EXPECT_TRUE(right->lineOfFireClear());
}

TEST_F(EnemyWeapons, KindThreeLaunchesOneMissileFromItsCentreWhenItMay)
{
    moveShip(cellX(5));
    CTheEnemy3* launcher = static_cast<CTheEnemy3*>(place(3, 3, 5));
    struct Case {
        bool advancing, invulnerable;
        int missiles;
    };
    for (const Case& c : {Case{true, false, 0}, Case{false, true, 0}, Case{false, false, 1}}) {
        gLevelAdvancing = c.advancing;
        gHero->invulnerable = c.invulnerable;
        launcher->missileTimer = 0;
        play();
        EXPECT_EQ(activeCollideables(CATEGORY_MISSILE), c.missiles) << c.advancing << c.invulnerable;
    }
    CTheMissile* missile = static_cast<CTheMissile*>(gActiveCollideables->head->collideable());
    ASSERT_EQ(missile->category, CATEGORY_MISSILE);
    EXPECT_FLOAT_EQ(missile->position[0], launcher->position[0]);
    EXPECT_GT(launcher->laserPause, 170) << "its lasers pause after a launch";
}

// A wreck falls away faster than a missile flies, so a missile whose
// launcher falls at the launch would never pass it, and a launching missile
// can neither be shot nor blow up. The launch ends with the launcher: the
// missile goes up with the wreck instead of homing in on the ship.
TEST_F(EnemyWeapons, AMissileWhoseLauncherFallsAtTheLaunchGoesUpWithIt)
{
    gHero->invulnerable = false;
    moveShip(cellX(5) + 200);
    place(1, 0, 0);
    CTheEnemyBase* launcher = place(3, 3, 5);
    CTheMissile* missile = launchMissile(launcher->position[0], launcher->position[1], launcher->position[2], launcher);
    ASSERT_NE(missile, nullptr);
    launcher->energy = 0;
    launcher->checkDamage();
    int emitters = activeOf(LIST_EMITTERS);
    for (int frame = 0; frame < gTicksPerSecond && isActive(missile); ++frame)
        play();
    EXPECT_FALSE(isActive(missile));
    EXPECT_GT(activeOf(LIST_EMITTERS), emitters) << "it exploded";
    play(600);
    EXPECT_EQ(gHero->energy, 100);
    EXPECT_EQ(gLevelLivesDelta, 0);
}

TEST_F(EnemyWeapons, KindFourTurnsItsGunsTowardTheShipWithinTheFront)
{
    CTheEnemyBase* aimer = place(4, 3, 5);
    aimer->shotTimer = 1e6f;
    // Just inside the front's edges (135 and 225): on an edge itself, the
    // hover's last thousandth of a unit would decide.
    expectAims(aimer, {{0, 200, 180}, {140, 150, 223.03f}, {-140, 150, 136.97f}, {300, 40, 180}});
    play(30);
    EXPECT_NEAR(aimer->aimYaw, 180, 0.1f) << "turned back to straight ahead";
}

// After its first flip the turret aims all round, by the same rule as the
// missiles: a ship straight ahead is at 180, not at 90.
TEST_F(EnemyWeapons, KindNinesTurretAimsAllRoundAfterItsFirstFlip)
{
    CTheEnemyBase* turret = place(9, 3, 5);
    turret->startDive(DIVE_FLIP);
    for (int frame = 0; frame < 300 && !turret->flipped; ++frame)
        play();
    ASSERT_TRUE(turret->flipped);
    expectAims(turret, {{0, 200, 180}, {150, 150, 225}, {-150, 150, 135}, {300, 40, 262.4f}});
}

TEST_F(EnemyWeapons, KindFiveFiresItsBeamOnlyWhenFullyChargedAndTheBeamFollowsIt)
{
    moveShip(cellX(5));
    CTheEnemy5* beamer = static_cast<CTheEnemy5*>(place(5, 3, 5));
    std::vector<int> beams;
    std::string lastMaterial;
    for (int frame = 0; frame < 1000 && beams.size() < 2; ++frame) {
        lastMaterial = beamer->entity->getSubEntity(0)->getMaterialName();
        if (shotsInFrame() > 0) {
            beams.push_back(frame);
            EXPECT_EQ(lastMaterial, "enemy5_3") << "white-hot before the beam";
        }
        if (beams.size() == 1 && frame == beams[0] + 1) {
            EXPECT_EQ(beamer->entity->getSubEntity(0)->getMaterialName(), "enemy5_1") << "the charge restarts at once";
            ASSERT_NE(beamer->beamHalfA, nullptr);
            EXPECT_FLOAT_EQ(beamer->beamHalfA->position[0], beamer->position[0] - beamer->gunOffset);
            EXPECT_FLOAT_EQ(beamer->beamHalfA->position[2], beamer->position[2] + gBeamLength / 2 + 20);
            EXPECT_TRUE(gShakeRunning);
        }
    }
    ASSERT_EQ(beams.size(), 2u);
    // The pause of twice the level's bound, then three stages of 42 ticks.
    EXPECT_NEAR(beams[1] - beams[0], 2 * 150 + 3 * 42, 3);
}

} // namespace
