// Power-ups: their drift and fall, each kind's effect when the ship takes
// it, and the shield barrier that one of them raises.

#include "tests/headless/CombatFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTextureUnitState.h>

#include <functional>

using namespace CombatTest;

namespace {

// Power-ups are dropped and brought into contact by hand, so a test need not steer the ship to
// them. The effects are read from the hero, the shield and the level's counters.
class Powerup : public CombatFixture {
protected:
    static CThePowerup* dropAt(int kind, float x, float z, bool left = false)
    {
        // The height passed is 0, yet the first test finds the power-up at gPlayHeight: the drop
        // itself puts it on the play plane.
        CThePowerup* powerup = dropPowerup(kind, x, 0, z, left);
        // An ASSERT would not compile in a function that returns a value, so a null is reported
        // here but still handed to the caller.
        EXPECT_NE(powerup, nullptr);
        return powerup;
    }

    static void pickUp(CThePowerup* powerup)
    {
        touch(powerup, gHero);
        powerup->update();
        // Cleared so that a hit flag left by this contact does not carry into the frames a test
        // plays afterwards.
        gHero->hit = false;
    }

    static float unitAlpha(int i)
    {
        return gShield->shieldUnits[i]->getAlphaBlendMode().alphaArg1;
    }
};

TEST_F(Powerup, DriftsBetweenTheWallsAndSlidesFasterTowardTheShip)
{
    returnHome(gHeroNode); // nobody to collect it
    gPowerupsReleased = 0;
    // From x 5 moving left, one step of 4 to 7 units reaches the wall. That tick ends exactly on
    // gPowerupMinX with the direction turned, and the next one moves a full driftSpeed to the
    // right.
    CThePowerup* powerup = dropAt(POWERUP_LASER, 5, CAMERA_Z - 200, true);
    EXPECT_EQ(gPowerupsReleased, 1);
    EXPECT_FLOAT_EQ(powerup->position[1], gPlayHeight) << "dropped onto the play plane";
    EXPECT_FLOAT_EQ(powerup->halfSize[0], 15);
    EXPECT_FLOAT_EQ(powerup->halfSize[1], 5);
    play();
    EXPECT_FLOAT_EQ(powerup->position[0], gPowerupMinX);
    EXPECT_FALSE(powerup->movingLeft) << "turned back at the wall";
    play();
    EXPECT_FLOAT_EQ(powerup->position[0], gPowerupMinX + powerup->driftSpeed);
    EXPECT_GE(powerup->driftSpeed, 4);
    EXPECT_LE(powerup->driftSpeed, 7);
    // Depth: 0, 0.1, 0.2 ... per tick.
    EXPECT_NEAR(powerup->position[2], CAMERA_Z - 200 + 0.1f, 1e-3);
    // With steps growing by 0.1 a tick, 202 ticks add up to 0.1 * (0 + 1 + ... + 201), about 2030
    // units.
    play(200);
    EXPECT_FALSE(isActive(powerup)) << "lost past the near bound";
    EXPECT_EQ(gPowerupsCollected, 0);
}

TEST_F(Powerup, EachKindTakesEffectOnTheShip)
{
    struct Case {
        int kind;
        // Each kind scores 100 for being taken; the points kind adds 1000 to that.
        int score;
        std::function<void()> check;
    } cases[] = {
        {POWERUP_LASER, 100, [] { EXPECT_EQ(gHero->laserKind, LASER_PLAIN); }},
        {POWERUP_WIDE_LASER, 100,
         [] {
             EXPECT_EQ(gHero->laserKind, LASER_WIDE);
             EXPECT_EQ(gHero->savedLaserKind, LASER_WIDE);
         }},
        {POWERUP_POINTS, 1100,
         [] {
             EXPECT_EQ(gBonusDrops, 1);
             EXPECT_EQ(gBonusPickups, 1);
         }},
        {POWERUP_RAPID_FIRE, 100,
         [] {
             EXPECT_TRUE(gRapidFireActive);
             EXPECT_FLOAT_EQ(gHero->fireInterval, 0.05f);
         }},
        {POWERUP_FIRST_AID, 100,
         [] {
             EXPECT_EQ(gHero->energy, 100);
             EXPECT_FALSE(gHero->smoking);
         }},
        {POWERUP_POWER_LASER, 100,
         [] {
             EXPECT_EQ(gHero->laserKind, LASER_POWER_BEAM);
             // Taking the power laser only changes the gun; the beam itself waits for fire.
             EXPECT_FALSE(gHero->beamActive);
             EXPECT_EQ(gHero->savedLaserKind, LASER_WIDE) << "the gun comes back after the beam";
         }},
        {POWERUP_SHIELD, 100,
         [] {
             EXPECT_TRUE(gShieldActive);
             EXPECT_TRUE(isActive(gShield));
         }},
        {POWERUP_EXTRA_LIFE, 100, [] { EXPECT_EQ(gLevelLivesDelta, 1); }},
    };
    for (const Case& c : cases) {
        // Called again for each case, because the checks expect one power-up collected and the
        // score of this case alone, not running totals.
        SetUp();
        gBonusDrops = gBonusPickups = 0;
        // The ship starts with a gun other than the one it is about to get, so the change shows:
        // the plain laser has to replace a wide one.
        gHero->savedLaserKind = gHero->laserKind = c.kind == POWERUP_LASER ? LASER_WIDE : LASER_PLAIN;
        if (c.kind == POWERUP_POWER_LASER)
            gHero->savedLaserKind = gHero->laserKind = LASER_WIDE;
        // Low energy and smoke give the first aid kind something to mend.
        gHero->energy = 40;
        gHero->smoking = true;
        CThePowerup* powerup = dropAt(c.kind, 400, HERO_Z);
        pickUp(powerup);
        EXPECT_TRUE(powerup->dead) << c.kind;
        EXPECT_EQ(gPowerupsCollected, 1) << c.kind;
        EXPECT_EQ(gLevelScore, c.score) << c.kind;
        c.check();
    }
}

TEST_F(Powerup, OnlyTheShipCollects)
{
    CThePowerup* powerup = dropAt(POWERUP_POINTS, 400, CAMERA_Z);
    // The laser lies on the same spot as the power-up, so what differs from a pickup is the
    // partner, not the place.
    CTheLaser* laser = startLaser(LASER_PLAIN, 400, gPlayHeight, CAMERA_Z, true);
    touch(powerup, laser);
    powerup->update();
    EXPECT_FALSE(powerup->dead);
    EXPECT_EQ(gLevelScore, 0);
}

TEST_F(Powerup, GunPowerupsDuringABeam)
{
    gHero->laserKind = LASER_POWER_BEAM;
    gHero->fireHeld = true;
    // One tick with fire held starts the beam, and it stays active after the release.
    play();
    gHero->fireHeld = false;
    ASSERT_TRUE(gHero->beamActive);

    // A plain gun taken while the beam shows comes after the beam.
    gHero->savedLaserKind = LASER_WIDE;
    pickUp(dropAt(POWERUP_LASER, 400, HERO_Z));
    EXPECT_EQ(gHero->laserKind, LASER_POWER_BEAM);
    EXPECT_EQ(gHero->savedLaserKind, LASER_PLAIN);

    // A power laser taken while it fades is not lost when the fade ends.
    play(10);
    pickUp(dropAt(POWERUP_POWER_LASER, 400, HERO_Z));
    EXPECT_FALSE(gHero->beamActive) << "a new beam may start at once";
    // Long enough for the first beam's fade to end. That end brings back the saved gun, which here
    // would wrongly replace the power laser just taken.
    play(30);
    EXPECT_EQ(gHero->laserKind, LASER_POWER_BEAM);
    gHero->fireHeld = true;
    play();
    EXPECT_TRUE(gHero->beamActive);
    // The second beam runs out in turn, and the plain gun saved during the first one comes back:
    // taking the power laser did not overwrite it.
    play(40);
    EXPECT_EQ(gHero->laserKind, LASER_PLAIN);
}

TEST_F(Powerup, ShieldFadesInStopsEnemyShotsAndFadesOut)
{
    ASSERT_NE(startActivity(ACT_SHIELD, -1, 0), nullptr);
    EXPECT_TRUE(isActive(gShield));
    EXPECT_FLOAT_EQ(gShield->position[0], 400);
    EXPECT_FLOAT_EQ(gShield->position[2], gFieldZMin + 500);
    // Half sizes around x 400 make the barrier span x 0 to 800, and 20 units to either side of its
    // depth.
    EXPECT_FLOAT_EQ(gShield->halfSize[0], 400);
    EXPECT_FLOAT_EQ(gShield->halfSize[2], 20);
    EXPECT_TRUE(gShield->shieldLight->getVisible());
    play(50);
    // Fifty steps of 0.01 give 0.5, and the tolerance allows one step more or less. The light
    // follows at 600 times the alpha, where a step is 6 units, hence the 7 below.
    EXPECT_NEAR(unitAlpha(0), 0.5f, 0.011f);
    EXPECT_NEAR(gShield->lightRange, 300, 7);
    play(51); // a hundred steps of 0.01, give or take the rounding
    EXPECT_FLOAT_EQ(gShield->alpha, 1);
    EXPECT_FALSE(gShield->fadingIn);
    EXPECT_FLOAT_EQ(unitAlpha(1), 1);
    EXPECT_FLOAT_EQ(gShield->lightRange, 600);

    // Enemy shots die on it with sparks; the ship's shots and missiles pass.
    CTheLaser* enemyShot = startLaser(LASER_RED, 600, gPlayHeight, gShield->position[2], true);
    CTheLaser* ownShot = startLaser(LASER_PLAIN, 200, gPlayHeight, gShield->position[2], true);
    CTheMissile* missile = launchMissile(300, gPlayHeight, gShield->position[2], nullptr);
    // Tested as a missile already in flight, so that its passing the barrier does not hang on this
    // flag.
    missile->launching = false;
    // The list type is spelled out because lasers and missiles are different pointer types, from
    // which a plain braced list could not deduce one. Each partner gets its own update, so the
    // contacts are judged one by one.
    for (CCollideableObject* partner : std::initializer_list<CCollideableObject*>{enemyShot, ownShot, missile}) {
        touch(gShield, partner);
        gShield->update();
    }
    EXPECT_TRUE(enemyShot->dead);
    EXPECT_FALSE(ownShot->dead);
    EXPECT_FALSE(missile->dead);
    EXPECT_EQ(activeParticles(PARTICLE_SPARKS_NEAR), 5);

    // When its time is up the barrier fades out and leaves play.
    gShield->fadingOut = true;
    // After 98 steps about 0.02 of the alpha is left, so the barrier must still be in play.
    play(98);
    EXPECT_TRUE(isActive(gShield));
    play(4); // 100 ticks of fading, give or take the rounding, then the walk

    EXPECT_FALSE(isActive(gShield));
    EXPECT_FALSE(gShield->shieldLight->getVisible());
    EXPECT_FALSE(gShield->node->isInSceneGraph());
}

TEST_F(Powerup, ShieldFlickersBetweenItsTwoMaterials)
{
    startActivity(ACT_SHIELD, -1, 0);
    bool sawFirst = false, sawSecond = false;
    // The tick of a change is not fixed, so the test only asks that both materials turn up within
    // 40 ticks.
    for (int tick = 0; tick < 40; ++tick) {
        play();
        const Ogre::MaterialPtr& shown = gShield->entity->getSubEntity(0)->getMaterial();
        sawFirst = sawFirst || shown == gShield->materials[0];
        sawSecond = sawSecond || shown == gShield->materials[1];
        // Compared on every tick to keep flag and picture together: true goes with materials[0],
        // and false must not show it.
        EXPECT_EQ(shown == gShield->materials[0], gShield->flickerState);
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
}

} // namespace
