// Shots and beam halves of both sides: flight, walls, contacts, the
// deflector's turn-back and the beams' fade.

#include "tests/headless/CombatFixture.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

using namespace CombatTest;

namespace {

// Fixture for single lasers. Contacts are flagged by hand through touch(), so a test chooses the
// partner without having to steer two objects into each other.
class Laser : public CombatFixture {
protected:
    // A shot in play, the ship out of the way.
    static CTheLaser* shot(int laserKind, float x, float z, bool first = true)
    {
        // Most shots here start at x = 400, so a ship at 100 does not meet them by chance.
        gHero->position[0] = 100;
        CTheLaser* laser = startLaser(laserKind, x, gPlayHeight, z, first);
        EXPECT_NE(laser, nullptr);
        return laser;
    }

    // Updates the laser alone, with the contact flagged.
    static void touchAndUpdate(CTheLaser* laser, CCollideableObject* partner)
    {
        // The partner is not updated, so what is checked afterwards comes from the laser's own
        // answer to the contact.
        touch(laser, partner);
        laser->update();
    }
};

TEST_F(Laser, BoxesMeasuredFromTheQuad)
{
    EXPECT_FLOAT_EQ(gShotHalfWidth, 3.5f);
    EXPECT_FLOAT_EQ(gShotHalfLength, 11.5f);
    EXPECT_FLOAT_EQ(gBeamHalfWidth, 7.5f);
    EXPECT_FLOAT_EQ(gBeamLength, 800);

    // A laser last used as a beam half gets the small box again.
    CTheLaser* laser = shot(LASER_POWER_BEAM, 400, 0);
    EXPECT_FLOAT_EQ(laser->halfSize[2], 400);
    // The same object is started again below, instead of asking startLaser() for one, because the
    // test is about sizes left over from its last use: a beam half's 400, half of the 800 length,
    // must give way to 11.5.
    laser->dead = true;
    play();
    for (int kind : {LASER_WIDE, LASER_AIMED_GREEN}) {
        laser->start(kind, 400, gPlayHeight, 0, true, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_Z);
        EXPECT_FLOAT_EQ(laser->halfSize[0], gShotHalfWidth) << kind;
        EXPECT_FLOAT_EQ(laser->halfSize[2], gShotHalfLength) << kind;
        EXPECT_EQ(laser->damage, 1) << kind;
    }
}

// Each kind goes out in its colour, and the side that fires it decides
// whom it harms: a shot of the enemies' side costs the ship energy.
TEST_F(Laser, EveryKindHasItsMaterialAndItsSide)
{
    const struct {
        int laserKind;
        const char* material;
        bool harmsShip;
    } cases[] = {
        {LASER_WIDE, "laser_pink", false},
        {LASER_POWER_BEAM, "power_laser", false},
        {LASER_PLAIN, "laser_green", false},
        {LASER_RED, "laser_red", true},
        {LASER_BLUE, "laser_blue", true},
        {LASER_YELLOW, "laser_yellow", true},
        {LASER_AIMED_GREEN, "laser_green", true},
        {LASER_ENEMY_BEAM, "enemy_power_laser", true},
        {LASER_ORANGE, "laser_orange", true},
        {LASER_AIMED_RED, "laser_red", true},
    };
    for (const auto& c : cases) {
        CTheLaser* laser = shot(c.laserKind, 400, CAMERA_Z);
        EXPECT_EQ(laser->entity->getSubEntity(0)->getMaterialName(), c.material) << c.laserKind;
        // Energy is refilled for each row, so a loss seen after the ship's update can come only
        // from this row's laser. The laser is then marked dead and played out before the next one
        // starts.
        gHero->energy = 100;
        touch(gHero, laser);
        gHero->update();
        EXPECT_EQ(gHero->energy < 100, c.harmsShip) << c.laserKind;
        laser->dead = true;
        play();
    }
}

TEST_F(Laser, ShipShotsFlyToTheFarEdgeAndWideOnesBurstAtTheWalls)
{
    // A plain shot flies 30 units a tick. After 14 ticks it has covered 420 and still lives; two
    // more are enough for it to pass the bound and leave the active list.
    CTheLaser* plain = shot(LASER_PLAIN, 5, CAMERA_Z);
    play();
    EXPECT_FLOAT_EQ(plain->position[2], CAMERA_Z - 30);
    EXPECT_FLOAT_EQ(plain->position[0], 5) << "a plain shot knows no side walls";
    play(13);
    EXPECT_FALSE(plain->dead) << "still short of the outer far bound";
    play(2);
    EXPECT_FALSE(isActive(plain));
    EXPECT_EQ(activeParticles(), 0) << "gone without sparks";

    // A wide shot's first half drifts left by 0.2 of its 30 units a tick: from 20 to 14, 8 and 2.
    // At 2 it is past the side limit, and the following tick ends it.
    CTheLaser* wide = shot(LASER_WIDE, 20, CAMERA_Z, true);
    play();
    EXPECT_NEAR(wide->position[0], 20 - 0.2f * 30, 1e-3);
    EXPECT_NEAR(wide->position[2], CAMERA_Z - 30, 1e-3);
    play(2);
    EXPECT_LT(wide->position[0], gShotMinX);
    play();
    EXPECT_TRUE(wide->dead);
    EXPECT_EQ(activeParticles(PARTICLE_SPARKS_FAR), 5) << "bursts toward the far edge";
}

TEST_F(Laser, EnemyShotsLeaveBeyondEitherOuterBound)
{
    // The bound is tested against the position held before the tick's move. Starting one step
    // short, the shot lands on the bound in the first tick, moves one step past it in the second
    // and dies in the third.
    CTheLaser* straight = shot(LASER_RED, 400, gOuterZMax - gEnemyLaserSpeed);
    play();
    EXPECT_FLOAT_EQ(straight->position[2], gOuterZMax);
    play();
    EXPECT_FALSE(straight->dead) << "at the bound it is still alive";
    EXPECT_FLOAT_EQ(straight->position[2], gOuterZMax + gEnemyLaserSpeed);
    play();
    EXPECT_TRUE(straight->dead);
    EXPECT_EQ(activeParticles(), 0);

    // An aimed shot sent toward the far edge goes there too.
    gHero->position[0] = 100;
    CTheLaser* back = startLaser(LASER_AIMED_RED, 400, gPlayHeight, gOuterZMin + 1, true,
                                 Ogre::Quaternion::IDENTITY, Ogre::Vector3::NEGATIVE_UNIT_Z);
    play(3);
    EXPECT_FALSE(isActive(back));

    CTheLaser* side = shot(LASER_AIMED_GREEN, 790, CAMERA_Z);
    // The direction is replaced after the start, because shot() leaves it at the default. Unlike
    // the outer bounds, which take a shot silently, a side wall makes it burst.
    side->direction = Ogre::Vector3::UNIT_X;
    play();
    EXPECT_TRUE(side->dead);
    EXPECT_EQ(activeParticles(PARTICLE_SPARKS_NEAR), 5);
}

TEST_F(Laser, ContactsDecideByCategory)
{
    CTheEnemyBase* robot = enemyAt(1, 400, CAMERA_Z);
    CTheEnemyBase* deflector = enemyAt(6, 400, CAMERA_Z);
    CTheMissile* missile = launchMissile(400, gPlayHeight, CAMERA_Z, nullptr);
    CCollideableObject* powerup = gObjectLists[LIST_POWERUPS]->head->collideable();
    // A sparkKind of -1 means that no sparks may appear. Where a laser is destroyed, the sparks
    // tell its side: those of the ship's shots go far, those of the enemies' lasers near.
    struct Case {
        const char* what;
        int laserKind;
        CCollideableObject* partner;
        bool destroyed;
        int sparkKind;
    } cases[] = {
        {"enemy shot on the ship", LASER_RED, gHero, true, PARTICLE_SPARKS_NEAR},
        {"ship's shot on the ship", LASER_PLAIN, gHero, false, -1},
        {"ship's shot on an enemy", LASER_PLAIN, robot, true, PARTICLE_SPARKS_FAR},
        {"ship's shot on a deflector", LASER_PLAIN, deflector, false, -1},
        {"enemy shot on a deflector", LASER_RED, deflector, true, PARTICLE_SPARKS_NEAR},
        {"ship's shot on a missile", LASER_WIDE, missile, true, PARTICLE_SPARKS_FAR},
        {"ship's beam on an enemy", LASER_POWER_BEAM, robot, false, -1},
        {"ship's beam on a missile", LASER_POWER_BEAM, missile, false, -1},
        {"ship's shot through the barrier", LASER_PLAIN, gShield, false, -1},
        {"enemy shot on the barrier", LASER_YELLOW, gShield, true, PARTICLE_SPARKS_NEAR},
        {"enemy beam on the barrier", LASER_ENEMY_BEAM, gShield, true, PARTICLE_SPARKS_NEAR},
        {"enemy shot on a power-up", LASER_BLUE, powerup, false, -1},
    };
    for (const Case& c : cases) {
        CTheLaser* laser = shot(c.laserKind, 400, CAMERA_Z);
        float z = laser->position[2];
        // The toggle flips with contacts, so its value depends on the rows before; only a change
        // from this copy means something.
        bool toggle = gLaserHitToggle;
        touchAndUpdate(laser, c.partner);
        EXPECT_EQ(laser->dead, c.destroyed) << c.what;
        EXPECT_FALSE(laser->hit) << c.what;
        // Both kinds are added up. With 5 in all and 5 of the expected kind, none can have flown
        // the other way.
        int sparks = activeParticles(PARTICLE_SPARKS_NEAR) + activeParticles(PARTICLE_SPARKS_FAR);
        EXPECT_EQ(sparks, c.destroyed ? 5 : 0) << c.what;
        if (c.sparkKind >= 0) {
            EXPECT_EQ(activeParticles(c.sparkKind), 5) << c.what;
        }
        // The update skips the flight step here, so the shot still stands where it touched.
        if (c.partner == deflector && !c.destroyed) {
            EXPECT_FLOAT_EQ(laser->position[2], z) << "left for the deflector to turn back";
        }
        if (c.partner == powerup) {
            EXPECT_NE(gLaserHitToggle, toggle) << "a contact passed over flips the hit sound";
        }
        // Surviving lasers and leftover sparks are ended by hand and played out, or the next row
        // would count these sparks as its own.
        laser->dead = true;
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
            node->nonCollideable()->finished = true;
        play();
    }
}

TEST_F(Laser, TurnedBackShotBecomesAnEnemyShot)
{
    CTheLaser* laser = shot(LASER_PLAIN, 400, HERO_Z - 200);
    // redirect takes the address of this array, not a copy, so the array has to live until
    // trigger() has read it.
    float back[3] = {0, 0, 1};
    laser->redirect = &back;
    laser->trigger();
    // Kind 1 is the enemies' side and 0 the ship's. With the side the speed changes too: the next
    // tick moves the shot by gEnemyLaserSpeed instead of 30.
    EXPECT_EQ(laser->kind, 1);
    play();
    EXPECT_FLOAT_EQ(laser->position[2], HERO_Z - 200 + gEnemyLaserSpeed);

    gHero->energy = 100;
    touch(gHero, laser);
    gHero->update();
    EXPECT_EQ(gHero->energy, 90) << "it harms the ship now";

    CTheLaser* beam = shot(LASER_POWER_BEAM, 400, 0);
    beam->redirect = &back;
    beam->trigger();
    EXPECT_EQ(beam->kind, 0) << "a beam half stays the ship's";
}

TEST_F(Laser, ShipBeamPassingADeflectorStillFades)
{
    CTheEnemyBase* deflector = enemyAt(6, 400, CAMERA_Z);
    gHero->laserKind = LASER_POWER_BEAM;
    gHero->fireHeld = true;
    play();
    // Fire is let go after one tick, so the beam is not kept up by the trigger and has to run out
    // by itself.
    gHero->fireHeld = false;
    // A deflector contact makes a plain shot skip its flight step. If a beam half skipped its
    // whole update in the same way, touching it in every tick would keep it from ever fading.
    // leftBeam turns null once the beam has ended, hence the check.
    for (int tick = 0; tick < 30; ++tick) {
        if (gHero->leftBeam)
            touch(gHero->leftBeam, deflector);
        play();
    }
    EXPECT_FALSE(gHero->beamActive) << "the fade was not held up";
    EXPECT_EQ(gHero->laserKind, LASER_PLAIN);
}

TEST_F(Laser, EnemyBeamStandsFadesAndTellsItsOwner)
{
    CTheEnemyBase* owner = enemyAt(5, 400, CAMERA_Z);
    owner->beamFiring = true;
    // The halves stand 18 to either side of the owner's x = 400. The flag after the position picks
    // the owner's pointer, true for beamHalfA and false for beamHalfB; the last one says whether
    // the owner is a boss.
    CTheLaser* first = startLaser(LASER_ENEMY_BEAM, 382, gPlayHeight, CAMERA_Z, true,
                                  Ogre::Quaternion::ZERO, Ogre::Vector3::ZERO, owner, false);
    CTheLaser* second = startLaser(LASER_ENEMY_BEAM, 418, gPlayHeight, CAMERA_Z, false,
                                   Ogre::Quaternion::ZERO, Ogre::Vector3::ZERO, owner, false);
    EXPECT_EQ(owner->beamHalfA, first);
    EXPECT_EQ(owner->beamHalfB, second);
    EXPECT_EQ(first->kind, 1);
    EXPECT_EQ(first->damage, 5);
    EXPECT_EQ(gBeamUnit, gEnemyBeamUnit);
    play(18);
    EXPECT_FLOAT_EQ(gBeamAlpha, 1) << "18 ticks at full strength";
    // With the 18 full ticks this makes 37, and the beam still fires. The 38th ends it and kills
    // the first half; the second half follows one tick later.
    play(19);
    EXPECT_TRUE(owner->beamFiring);
    play();
    EXPECT_FALSE(owner->beamFiring);
    EXPECT_TRUE(first->dead);
    play();
    EXPECT_TRUE(second->dead);
    // The pointers are cleared a tick after the second half has died. Lasers are used again, so an
    // owner that kept them could move somebody else's shot.
    play();
    EXPECT_EQ(owner->beamHalfA, nullptr) << "the owner no longer moves halves that left";
    EXPECT_EQ(owner->beamHalfB, nullptr);
}

TEST_F(Laser, EnemyBeamCutByTheBarrierEndsForItsOwner)
{
    gShield->activate();
    struct Case {
        bool boss;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        CTheEnemyBase* enemy = enemyAt(5, 400, CAMERA_Z);
        CTheBossBase* boss = gBosses[0];
        // Enemies and bosses keep their beam state in different members, so the laser gets the
        // common base and the boss flag tells it which kind of owner to report to.
        CCollideableObject* owner = c.boss ? static_cast<CCollideableObject*>(boss) : enemy;
        enemy->beamFiring = boss->beamOn = true;
        CTheLaser* first = startLaser(LASER_ENEMY_BEAM, 382, gPlayHeight, CAMERA_Z, true,
                                      Ogre::Quaternion::ZERO, Ogre::Vector3::ZERO, owner, c.boss);
        CTheLaser* second = startLaser(LASER_ENEMY_BEAM, 418, gPlayHeight, CAMERA_Z, false,
                                       Ogre::Quaternion::ZERO, Ogre::Vector3::ZERO, owner, c.boss);
        EXPECT_EQ(c.boss ? boss->beamFirst : enemy->beamHalfA, first);
        // Only the first half meets the barrier. The second is never touched, so its end and the
        // owner's cleared state must follow from the first one's death.
        touchAndUpdate(first, gShield);
        ASSERT_TRUE(first->dead);
        play(2);
        EXPECT_FALSE(c.boss ? boss->beamOn : enemy->beamFiring) << (c.boss ? "boss" : "enemy");
        EXPECT_FALSE(isActive(second)) << "its other half goes with it";
        EXPECT_EQ(c.boss ? boss->beamSecond : enemy->beamHalfB, nullptr);
    }
}

} // namespace
