// The nine kinds: their bodies, the shields of kinds 2 and 6, kind 6
// turning the ship's shots back, and the dives of kinds 7, 8 and 9 when
// they are hit in the formation.

#include "tests/headless/EnemyFixture.h"
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "objects/EnemyKinds.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

using namespace EnemyTest;

namespace {

class EnemyKinds : public EnemyFixture {
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        moveShip(700); // out of the enemies' sights
    }

    // A shot in play at the enemy's place, flagged as touching it.
    static CTheLaser* shotAt(CTheEnemyBase* enemy, int laserKind)
    {
        CTheLaser* laser = startLaser(laserKind, enemy->position[0], enemy->position[1], enemy->position[2], true);
        touch(enemy, laser);
        return laser;
    }

    static CShieldedEnemy* shielded(int enemyKind)
    {
        CShieldedEnemy* enemy = static_cast<CShieldedEnemy*>(place(enemyKind, 0, 0));
        enemy->shieldTimer = 0; // the shield comes up now
        play();
        EXPECT_TRUE(enemy->shieldUp) << "it protects from the start of its fade-in";
        return enemy;
    }

    // Takes the shielded enemy of cell 0 out of play for the next case.
    static void takeAway(CTheEnemyBase* enemy)
    {
        enemy->dead = true;
        play();
        gFormationGrid[0] = nullptr;
    }
};

TEST_F(EnemyKinds, EveryBodyIsFiftyWideAndTheShieldsEncloseIt)
{
    for (int kind = 1; kind <= ENEMY_KIND_COUNT; ++kind) {
        CTheEnemyBase* enemy = place(kind, 1, kind);
        EXPECT_NEAR(enemy->size[0], 50, 1e-3f) << kind;
        EXPECT_NEAR(enemy->halfSize[0], 25, 1e-3f) << kind;
        EXPECT_FLOAT_EQ(enemy->gunOffset, kind == KIND_FLIPPER ? 7.0f : 18.0f) << kind;
    }
    for (int kind : {2, 6}) {
        CShieldedEnemy* enemy = static_cast<CShieldedEnemy*>(place(kind, 2, kind));
        float width = enemy->shieldEntity->getBoundingBox().getSize().x * enemy->shieldNode->_getDerivedScale().x;
        EXPECT_NEAR(width, kind == 2 ? 80 : 70, 1e-2f) << kind;
        EXPECT_EQ(enemy->glowNode->getParent(), gRootNode) << "its glow lies on the floor";
    }
}

TEST_F(EnemyKinds, BehindTheirShieldsKindsTwoAndSixFearOnlyOtherEnemies)
{
    for (int kind : {2, 6}) {
        CShieldedEnemy* enemy = shielded(kind);
        shotAt(enemy, LASER_PLAIN);
        play();
        touch(enemy, gHero);
        play();
        EXPECT_EQ(enemy->energy, 50) << kind << ": no shot and no ram gets through";

        CTheEnemyBase* other = enemyAt(1, 0, 0);
        other->impulse = 6;
        enemy->sideSpeed = 2;
        touch(enemy, other);
        play();
        EXPECT_EQ(enemy->energy, 25) << "an enemy costs 25";
        EXPECT_FLOAT_EQ(enemy->fallDrift, 3) << "half the partner's push";
        EXPECT_FLOAT_EQ(other->impulse, 0.5f) << "a quarter of its own side speed";
        takeAway(enemy);
    }
}

TEST_F(EnemyKinds, TheShieldFadesInOverTwentyTicksAndDropsOverTenWhenRising)
{
    CShieldedEnemy* enemy = shielded(2);
    play(18);
    EXPECT_TRUE(enemy->fadingIn);
    play(1);
    EXPECT_FALSE(enemy->fadingIn);
    EXPECT_FLOAT_EQ(enemy->shieldAlpha, 1);
    EXPECT_FLOAT_EQ(enemy->shieldTimer, enemy->shieldUpTime);

    enemy->anchor[1] = gPlayHeight + 30; // on its way up
    play();
    int fade = 0;
    while (enemy->shieldUp && fade < 20) {
        play();
        ++fade;
    }
    EXPECT_NEAR(fade, 10, 1) << "it was up while it faded out";
    EXPECT_FLOAT_EQ(enemy->shieldAlpha, 0);

    // Unshielded: a ram costs 25 even while the ship is protected, and a
    // missile still leaving its launcher costs all the same.
    gHero->invulnerable = true;
    touch(enemy, gHero);
    play();
    EXPECT_EQ(enemy->energy, 25);
    CTheMissile* missile = static_cast<CTheMissile*>(gObjectLists[LIST_MISSILES]->takeNext()->collideable());
    missile->launching = true;
    touch(enemy, missile);
    play();
    EXPECT_EQ(enemy->state, STATE_DYING);
}

TEST_F(EnemyKinds, KindSixSendsTheShipsShotsBackButOnlyIgnoresEnemyShots)
{
    CShieldedEnemy* deflector = shielded(6);
    CTheLaser* plain = shotAt(deflector, LASER_PLAIN);
    play();
    EXPECT_FALSE(plain->dead);
    EXPECT_EQ(plain->kind, 1) << "it now flies at the ship as an enemy shot";
    EXPECT_GT(plain->direction.z, 0.9f);
    EXPECT_NEAR(plain->position[2], deflector->position[2] + deflector->halfSize[2] + plain->halfSize[2] + 1,
                gEnemyLaserSpeed + 1e-3f);

    CTheLaser* enemyShot = shotAt(deflector, LASER_RED);
    Ogre::Vector3 heading = enemyShot->direction;
    play();
    EXPECT_EQ(enemyShot->direction, heading) << "not turned";
    EXPECT_EQ(deflector->energy, 50);

    // Without its shield a ship's shot that gets through is destroyed; a
    // beam half passes on (the ship's beam ends by itself).
    deflector->shieldUp = deflector->fadingIn = false;
    deflector->shieldTimer = 1e6f;
    CTheLaser* through = shotAt(deflector, LASER_PLAIN);
    play();
    EXPECT_TRUE(through->dead || !isActive(through));
    EXPECT_EQ(deflector->energy, 40);
    CTheLaser* beamHalf = shotAt(deflector, LASER_POWER_BEAM);
    play();
    EXPECT_EQ(deflector->state, STATE_DYING);
    EXPECT_TRUE(isActive(beamHalf));
    EXPECT_FALSE(beamHalf->dead);
    beamHalf->dead = true;
    play();

    CTheLaser* late = shotAt(deflector, LASER_PLAIN);
    play();
    EXPECT_EQ(late->kind, 1) << "a falling deflector still turns shots back";
}

// Which of the two updates first is only a matter of list order: the shot
// is turned back either way and flies at the ship as an enemy shot.
TEST_F(EnemyKinds, KindSixTurnsAShotBackWhicheverOfTheTwoUpdatesFirst)
{
    moveShip(cellX(0));
    const float startZ = FIRST_ROW_Z + 200;
    for (bool shotFirst : {true, false}) {
        SCOPED_TRACE(shotFirst ? "the shot updates first" : "the deflector updates first");
        gHero->energy = 100;
        CTheLaser* shot = shotFirst ? nullptr : startLaser(LASER_PLAIN, cellX(0), gPlayHeight, startZ, true);
        CShieldedEnemy* deflector = shielded(6); // newer in play: it updates first
        if (shotFirst)
            shot = startLaser(LASER_PLAIN, cellX(0), gPlayHeight, startZ - gHeroLaserSpeed, true);
        for (int frame = 0; frame < 60 && isActive(shot) && gHero->energy == 100; ++frame)
            play();
        EXPECT_EQ(gHero->energy, 90) << "it came back and hit the ship";
        takeAway(deflector);
    }
}

// The ship's beam halves stand on its guns until they fade: a shielded
// deflector lets them be. Back from a lost life the ship is first in play and
// moves its beam before the deflector updates, so a half turned back would
// be left off the guns.
TEST_F(EnemyKinds, KindSixLeavesTheShipsBeamOnItsGuns)
{
    CShieldedEnemy* deflector = shielded(6);
    moveShip(cellX(0));
    gHero->laserKind = LASER_POWER_BEAM;
    gHero->fireHeld = true;
    play();
    gHero->fireHeld = false;
    gActiveCollideables->moveIn(gHeroNode);
    const float gunsZ = gHero->position[2] - gBeamLength / 2 - 25;
    for (int frame = 0; frame < 20 && gHero->beamActive; ++frame) {
        play();
        ASSERT_NE(gHero->leftBeam, nullptr);
        ASSERT_NE(gHero->rightBeam, nullptr);
        EXPECT_FLOAT_EQ(gHero->leftBeam->position[2], gunsZ) << frame;
        EXPECT_FLOAT_EQ(gHero->rightBeam->position[2], gunsZ) << frame;
    }
    EXPECT_EQ(deflector->energy, 50) << "its shield held the beam off";
}

TEST_F(EnemyKinds, KindsSevenEightAndNineDiveWhenHitInTheFormation)
{
    struct Case {
        int kind;
        bool blocked;
        bool dives;
    };
    const Case cases[] = {{7, false, true}, {7, true, false}, {8, true, true}, {9, false, true}, {9, true, false}};
    int column = 0;
    for (const Case& c : cases) {
        CTheEnemyBase* enemy = place(c.kind, 2, column);
        CTheEnemyBase* blocker = c.blocked ? place(1, 3, column) : nullptr;
        if (blocker)
            blocker->shotTimer = 1e6f;
        shotAt(enemy, LASER_PLAIN);
        play();
        EXPECT_EQ(enemy->energy, 40) << c.kind << " takes the hit's damage";
        EXPECT_EQ(enemy->state == STATE_DIVING, c.dives) << c.kind << " blocked " << c.blocked;
        if (c.dives) {
            EXPECT_EQ(enemy->diveType, c.kind);
        }
        gFlipDiveActive = false;
        ++column;
    }
}

TEST_F(EnemyKinds, ASecondTurretStaysArmedInTheFormationUntilTheFlipSlotIsFree)
{
    CTheEnemyBase* flipper = place(9, 3, 0);
    flipper->startDive(DIVE_FLIP);
    CTheEnemy9* second = static_cast<CTheEnemy9*>(place(9, 3, 8));
    shotAt(second, LASER_PLAIN);
    play();
    EXPECT_TRUE(second->armed);
    EXPECT_EQ(second->state, STATE_IN_FORMATION);

    flipper->dead = true;
    play();
    EXPECT_FALSE(gFlipDiveActive);
    shotAt(second, LASER_PLAIN);
    play();
    EXPECT_EQ(second->state, STATE_IN_FORMATION) << "armed: hits no longer send it";
    second->startDive(DIVE_FLIP); // as the dive activity sends it
    EXPECT_EQ(second->state, STATE_DIVING);
    EXPECT_TRUE(gFlipDiveActive);
}

} // namespace
