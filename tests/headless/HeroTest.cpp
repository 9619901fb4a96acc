// The ship: steering and banking, the gun's cadence, the power beam,
// damage, smoke, a lost life and the end of the game.

#include "tests/headless/CombatFixture.h"
#include "tests/headless/HudHeadless.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "hud/Caption.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameWorld.h"

#include <OgreSceneNode.h>

#include <vector>

using namespace CombatTest;

namespace {

// Runs the game headless, frame by frame, and checks how the ship steers, fires, takes damage and
// loses lives. A test sets fields of the global gHero, such as state, fireHeld or laserKind, or
// marks a collision with touch(). It then steps the game with play(), or a single object with
// update(), and reads back the ship, the active lists, the running activities and the score. This
// world is held in globals, so a test that goes through several cases either calls SetUp() again
// or resets the ship between them. Expected values are counted in ticks: 0.2 s is 12 of them.
class Hero : public CombatFixture {
protected:
    // Lasers started in the last frame: they still stand where they left.
    static std::vector<CTheLaser*> freshShots()
    {
        std::vector<CTheLaser*> shots;
        // The spot where a shot starts, 10 units ahead of the nose. The comparison below is exact,
        // so it finds a shot only while it has not moved; a pair from an earlier frame no longer
        // matches.
        float muzzleZ = gHero->position[2] - gHero->size[2] * 0.5f - 10;
        for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
            if (node->homeListId != LIST_LASERS)
                continue;
            auto* laser = static_cast<CTheLaser*>(node->collideable());
            // Beam halves lie in the same list but belong to the power beam, not to the gun's
            // cadence, so they do not count as shots.
            if (!laser->isBeam && laser->position[2] == muzzleZ)
                shots.push_back(laser);
        }
        return shots;
    }

    // The frames (counted from 0) in which a pair left, over `frames` frames.
    static std::vector<int> pairFrames(int frames)
    {
        std::vector<int> fired;
        for (int f = 0; f < frames; ++f) {
            play();
            // Exactly two fresh shots make a pair; a single shot would not be noted, and so would
            // show up as a gap in the cadence.
            if (freshShots().size() == 2)
                fired.push_back(f);
        }
        return fired;
    }

    static float rollOfNode()
    {
        // Taking the base orientation out leaves just the turn the ship's bank adds to its node.
        Ogre::Quaternion relative = gHero->baseOrientation.Inverse() * gHero->node->getOrientation();
        Ogre::Radian angle;
        Ogre::Vector3 axis;
        relative.ToAngleAxis(angle, axis);
        // ToAngleAxis gives an angle that is not negative and puts the direction into the axis. A
        // bank of -25 degrees comes back as 25 about an axis with negative z, so the sign is
        // restored from there to match gHero->roll.
        return angle.valueDegrees() * (axis.z < 0 ? -1 : 1);
    }

    // Gives a laser to pass to touch(). A damage of 5 picks the enemy beam and any other value the
    // red shot, so enemyShot(1) is a red one. The laser goes home at once and cannot fly or hit by
    // itself during play().
    static CTheLaser* enemyShot(int damage)
    {
        CTheLaser* shot = startLaser(damage == 5 ? LASER_ENEMY_BEAM : LASER_RED, 400, gPlayHeight, 0, true);
        returnHome(gObjectLists[LIST_LASERS]->current); // a partner only, not in play
        return shot;
    }
};

// Each tick moves the ship 10 units and banks it 5 degrees. From x 400, three ticks to the left
// give 370 and a roll of 15. The next 60 would carry it far past the wall and the greatest bank,
// so they check both limits.
TEST_F(Hero, SteersWithinTheFieldAndBanksWhileMovingSideways)
{
    gHero->state = STEER_LEFT;
    play(3);
    EXPECT_FLOAT_EQ(gHero->position[0], 370);
    EXPECT_FLOAT_EQ(gHero->roll, 15);
    play(60);
    EXPECT_FLOAT_EQ(gHero->position[0], gHero->minX);
    EXPECT_FLOAT_EQ(gHero->minX, gHero->halfSize[0]);
    EXPECT_FLOAT_EQ(gHero->roll, 25) << "the bank stops at 25 degrees";
    EXPECT_NEAR(rollOfNode(), 25, 1e-3);

    gHero->state = STEER_FORWARD;
    play(5);
    EXPECT_FLOAT_EQ(gHero->roll, 25) << "straight forward keeps the bank";
    EXPECT_FLOAT_EQ(gHero->position[2], HERO_Z - 50);

    gHero->state = STEER_NONE;
    play(2);
    EXPECT_FLOAT_EQ(gHero->roll, 15) << "levels at 5 degrees per tick";
    // From 15 degrees the ship is level after 3 ticks; the other 7 show that it stays at 0 and
    // does not swing to the other side.
    play(10);
    EXPECT_FLOAT_EQ(gHero->roll, 0);

    // A diagonal runs into the right wall and the near edge together, so each limit has to hold
    // without stopping the movement along the other axis.
    gHero->state = STEER_RIGHT_BACK;
    play(200);
    EXPECT_FLOAT_EQ(gHero->position[0], gHero->maxX);
    EXPECT_FLOAT_EQ(gHero->roll, -25) << "at the wall it still banks";
    EXPECT_FLOAT_EQ(gHero->position[2], gFieldZMax);
    EXPECT_EQ(gHero->node->getPosition(), Ogre::Vector3(gHero->maxX, gPlayHeight, gFieldZMax));

    gHero->state = STEER_FORWARD;
    play(200);
    EXPECT_FLOAT_EQ(gHero->position[2], gFieldZMin);
}

// The node alone is placed 100 units beyond the near edge. The ship's position comes out at 110,
// which is the node's place plus one tick of 10 units back, while the node keeps the 100 it was
// given.
TEST_F(Hero, FlownInByScriptItMayStandBeyondTheNearEdge)
{
    gHeroScripted = true;
    gHero->node->setPosition(400, gPlayHeight, gFieldZMax + 100);
    gHero->state = STEER_BACK;
    play();
    EXPECT_FLOAT_EQ(gHero->position[2], gFieldZMax + 110) << "only the far limit holds";
    EXPECT_FLOAT_EQ(gHero->node->getPosition().z, gFieldZMax + 100) << "the script moves the node";
    // The flag is a global, so it is cleared here and not left set for what runs next.
    gHeroScripted = false;
}

TEST_F(Hero, FiresPairsFromBothGunsAtItsInterval)
{
    gHero->fireHeld = true;
    play();
    std::vector<CTheLaser*> pair = freshShots();
    ASSERT_EQ(pair.size(), 2u);
    // The order of the active list is not relied on; firstOfPair tells which of the two shots left
    // the left gun.
    CTheLaser* left = pair[0]->firstOfPair ? pair[0] : pair[1];
    CTheLaser* right = pair[0]->firstOfPair ? pair[1] : pair[0];
    EXPECT_FLOAT_EQ(left->position[0], 400 - gHero->gunOffset);
    EXPECT_FLOAT_EQ(right->position[0], 400 + gHero->gunOffset);
    EXPECT_FLOAT_EQ(gHero->gunOffset, gHero->size[0] / 4.5f);
    EXPECT_EQ(left->kind, 0);

    // 0.2 s between pairs: frames 12, 24, 36 and 48 after the first.
    EXPECT_EQ(pairFrames(48), (std::vector<int>{11, 23, 35, 47}));

    // Rapid fire: 0.05 s.
    gHero->fireHeld = false;
    // The last pair left just before, in frame 47, so some cooldown is still running. Clearing it
    // lets the first rapid pair leave in frame 0, and the next ones follow every 3 frames.
    gHero->fireCooldown = 0;
    ASSERT_NE(startActivity(ACT_RAPID_FIRE, -1, 0), nullptr);
    gHero->fireHeld = true;
    EXPECT_EQ(pairFrames(10), (std::vector<int>{0, 3, 6, 9}));
}

TEST_F(Hero, PowerBeamStaysOnTheGunsThenGivesTheGunBack)
{
    // Both fields are set to the wide gun, and then only laserKind is changed to the beam. The
    // saved kind is what the gun goes back to when the beam ends.
    gHero->savedLaserKind = gHero->laserKind = LASER_WIDE;
    // The power-up: one beam, then back to the wide gun.
    gHero->laserKind = LASER_POWER_BEAM;
    gHero->fireHeld = true;
    play();
    ASSERT_TRUE(gHero->beamActive);
    ASSERT_NE(gHero->leftBeam, nullptr);
    ASSERT_NE(gHero->rightBeam, nullptr);
    EXPECT_EQ(gHero->leftBeam->damage, 5);
    EXPECT_FLOAT_EQ(gHero->leftBeam->halfSize[0], gBeamHalfWidth);
    EXPECT_FLOAT_EQ(gHero->leftBeam->halfSize[2], 400);
    // The centre lies 425 units ahead and the half length is 400, so the near end of the beam
    // stays 25 units in front of the ship's centre.
    EXPECT_FLOAT_EQ(gHero->leftBeam->position[2], HERO_Z - 425);
    EXPECT_EQ(runningActivities(ACT_CAMERA_SHAKE), 1);
    ASSERT_NE(gHero->beamLight, nullptr);
    EXPECT_TRUE(isActive(gHero->beamLight));

    // The halves must follow the ship in x and tilt with it: after two ticks to the left the roll
    // is 10 degrees, so the right half stands 10 / 3 above the play height.
    gHero->state = STEER_LEFT;
    play(2);
    EXPECT_FLOAT_EQ(gHero->leftBeam->position[0], gHero->position[0] - gHero->gunOffset);
    EXPECT_FLOAT_EQ(gHero->rightBeam->position[1], gPlayHeight + gHero->roll / 3);
    EXPECT_FLOAT_EQ(gHero->beamLight->node->getPosition().x, gHero->position[0]);
    gHero->state = STEER_NONE;

    int shots = activeCollideables(CATEGORY_LASER);
    // The beam lasts 3 + 20 = 23 ticks. With the 1 and 2 ticks played so far, these 19 make 22,
    // the last tick but one; the two after them go past the end.
    play(19);
    EXPECT_TRUE(gHero->beamActive) << "3 ticks at full strength, then 20 of fading";
    EXPECT_EQ(activeCollideables(CATEGORY_LASER), shots) << "no shots while the beam shows";
    play(2);
    EXPECT_FALSE(gHero->beamActive);
    EXPECT_EQ(gHero->laserKind, LASER_WIDE);
    play(2);
    EXPECT_EQ(gHero->leftBeam, nullptr) << "the halves have left play";
    EXPECT_EQ(gHero->rightBeam, nullptr);
    EXPECT_GT(activeCollideables(CATEGORY_LASER), 0) << "holding fire goes on with wide pairs";
    play(40);
    EXPECT_EQ(gHero->beamLight, nullptr) << "its light has gone out and is not the ship's to move";
}

// Four and five kills stand on either side of the bonus threshold. Fire is let go after the first
// tick, so no gun shots follow the beam, and 30 more ticks outlast its 23.
TEST_F(Hero, BeamThatDestroyedFiveShowsTheBeamBonus)
{
    for (int kills : {4, 5}) {
        // Each case starts from a fresh world, or the score and bonus of one would be counted in
        // the next.
        SetUp();
        gHero->laserKind = LASER_POWER_BEAM;
        gHero->fireHeld = true;
        play();
        gHero->fireHeld = false;
        gHero->beamKills = kills;
        play(30);
        EXPECT_EQ(gLevelScore, kills == 5 ? 1000 : 0) << kills << " kills";
        EXPECT_EQ(activeOf(LIST_BONUSES), kills == 5 ? 1 : 0);
    }
}

// A power laser collected during a beam gives a new beam at once; the two
// fade out together (they share one alpha) and the kills earn one bonus.
TEST_F(Hero, TwoBeamsFadingTogetherEarnOneBonus)
{
    gHero->laserKind = LASER_POWER_BEAM;
    gHero->fireHeld = true;
    play();
    dropPowerup(POWERUP_POWER_LASER, gHero->position[0], 0, gHero->position[2], false);
    play(2);
    // Two beams of two halves each.
    ASSERT_EQ(activeCollideables(CATEGORY_LASER), 4) << "a second beam while the first still shows";
    gHero->fireHeld = false;
    gHero->beamKills = 5;
    // Cleared after the power-up was collected, so that the 1000 points at the end can only have
    // come from what follows.
    gLevelScore = 0;
    play(40);
    EXPECT_EQ(gLevelScore, 1000);
    EXPECT_EQ(activeOf(LIST_BONUSES), 1);
}

TEST_F(Hero, BeamWithoutHalvesGivesTheGunBackAtOnce)
{
    // Every laser is flying: the beam gets no halves.
    while (CObjectNode* laser = gObjectLists[LIST_LASERS]->takeNext())
        gActiveCollideables->moveIn(laser);
    gHero->laserKind = LASER_POWER_BEAM;
    gHero->fireHeld = true;
    // Steps the ship alone. A whole frame would also run the lasers moved into play above, which
    // were never started.
    gHero->update();
    EXPECT_FALSE(gHero->beamActive);
    EXPECT_EQ(gHero->laserKind, LASER_PLAIN);
    EXPECT_EQ(gHero->leftBeam, nullptr);
    TestSupport::returnEverythingHome();
}

// Energy starts at 100 in each case: a plain enemy shot costs 10, and a beam half, a missile or an
// enemy body costs 50. The partners are made beforehand and mostly sent home again, as only their
// kind and state matter to the ship.
TEST_F(Hero, DamageByWhatTouchedIt)
{
    CTheMissile* launching = launchMissile(400, gPlayHeight, HERO_Z, nullptr);
    returnHome(gObjectLists[LIST_MISSILES]->current);
    CTheMissile* missile = launchMissile(400, gPlayHeight, HERO_Z, nullptr);
    returnHome(gObjectLists[LIST_MISSILES]->current);
    ASSERT_NE(missile, launching) << "two missiles, or the launching case tests nothing";
    // Only the second missile is past its launch; the first keeps the state it was launched with
    // and must do no harm.
    missile->launching = false;
    CTheLaser* ownShot = startLaser(LASER_PLAIN, 400, gPlayHeight, HERO_Z, true);
    returnHome(gObjectLists[LIST_LASERS]->current);
    CCollideableObject* shot = enemyShot(1);
    CCollideableObject* beam = enemyShot(5);
    CCollideableObject* body = enemyAt(1, 400, HERO_Z);
    CCollideableObject* wreck = enemyAt(1, 400, HERO_Z);
    wreck->state = STATE_DYING;
    CCollideableObject* powerup = gObjectLists[LIST_POWERUPS]->head->collideable();
    struct Case {
        const char* what;
        CCollideableObject* partner;
        bool invulnerable;
        int energy;
    } cases[] = {
        {"enemy shot", shot, false, 90},
        {"enemy beam half", beam, false, 50},
        {"own shot", ownShot, false, 100},
        {"missile", missile, false, 50},
        {"missile still launching", launching, false, 100},
        {"enemy body", body, false, 50},
        {"enemy wreck", wreck, false, 100},
        {"enemy body, protected", body, true, 100},
        {"power-up", powerup, false, 100},
    };
    for (const Case& c : cases) {
        // Rearming brings the energy back to 100 after a case that cost some; unharmed is set by
        // hand beside it.
        gHero->rearm(false);
        gHero->unharmed = true;
        gHero->invulnerable = c.invulnerable;
        touch(gHero, c.partner);
        gHero->update();
        EXPECT_EQ(gHero->energy, c.energy) << c.what;
        EXPECT_EQ(gHero->unharmed, c.energy == 100) << c.what;
        // The touch must be used up by the update, or it would count again in the next one.
        EXPECT_FALSE(gHero->hit) << c.what;
    }
}

// A hit of 10 takes the energy from 60 to exactly 50, which shows that half energy already counts
// as smoking.
TEST_F(Hero, SmokesFromHalfEnergyUntilFirstAid)
{
    gHero->energy = 60;
    touch(gHero, enemyShot(1));
    play();
    EXPECT_EQ(gHero->energy, 50);
    EXPECT_TRUE(gHero->smoking);
    EXPECT_EQ(activeParticles(PARTICLE_TRAIL_FIRE), 1) << "a still ship leaves flames";
    play(4);
    EXPECT_EQ(activeParticles(PARTICLE_TRAIL_FIRE), 2) << "the next once its 3 ticks have run down";
    gHero->state = STEER_LEFT;
    play(4);
    EXPECT_EQ(activeParticles(PARTICLE_TRAIL_SMOKE), 1) << "a moving ship trails smoke";

    CThePowerup* aid = dropPowerup(POWERUP_FIRST_AID, gHero->position[0], 0, gHero->position[2], false);
    touch(aid, gHero);
    aid->update();
    EXPECT_FALSE(gHero->smoking);
    EXPECT_EQ(gHero->energy, 100);
}

// A hit of 10 meets an energy of 10, so it reaches exactly 0. The loss is kept in
// gLevelLivesDelta: the caption shows 3 - 1 = 2.
TEST_F(Hero, LosesALifeWhenItsEnergyRunsOut)
{
    HudTest::ensureHudCaptions();
    gProfileStore->current.lives = 3;
    updateHud(); // as the level's start shows them
    gHero->energy = 10;
    touch(gHero, enemyShot(1));
    play();
    EXPECT_EQ(gLevelLivesDelta, -1);
    EXPECT_EQ(gLivesCaption->text, "2") << "the caption counts the life lost in the level";
    EXPECT_TRUE(gLostLife);
    EXPECT_FALSE(gHero->dead);
    EXPECT_EQ(gHero->energy, 100) << "rearmed by the blink";
    EXPECT_TRUE(gHero->invulnerable);
    // The node is back in its home list, where nothing can touch it, yet it stays in the scene so
    // that the blink can be seen.
    EXPECT_EQ(gHeroNode->currentListId, LIST_HERO) << "out of play until the re-entry";
    EXPECT_TRUE(gHero->node->isInSceneGraph());
    EXPECT_EQ(runningActivities(ACT_HERO_BLINK), 1);
    EXPECT_EQ(runningActivities(ACT_HERO_REENTRY), 1);
    EXPECT_EQ(runningActivities(ACT_GAME_OVER), 0);
    EXPECT_EQ(activeOf(LIST_EMITTERS), 1);
}

TEST_F(Hero, LastLifeEndsTheGame)
{
    // The last life, and a damaged count that is already used up.
    for (int lives : {1, 0}) {
        SetUp();
        gProfileStore->current.lives = lives;
        gHero->energy = 10;
        touch(gHero, enemyShot(1));
        play();
        EXPECT_TRUE(gHero->dead) << lives << " lives";
        EXPECT_EQ(runningActivities(ACT_HERO_BLINK), 1);
        EXPECT_EQ(runningActivities(ACT_HERO_REENTRY), 0);
        CActivity* gameOver = nullptr;
        // The activity is looked up by its kind because the test needs its delay, not just the
        // number running.
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
            if (node->nonCollideable()->kind == ACT_GAME_OVER)
                gameOver = static_cast<CActivity*>(node->nonCollideable());
        ASSERT_NE(gameOver, nullptr) << lives << " lives";
        EXPECT_FLOAT_EQ(gameOver->delay, 2 * gTicksPerSecond - 1) << "one tick of its 2 s delay has passed";
        // One more frame takes the ship out of the scene, unlike after a lost life with others
        // left, where it stays there to blink.
        play();
        EXPECT_EQ(gHeroNode->currentListId, LIST_HERO);
        EXPECT_FALSE(gHero->node->isInSceneGraph());
    }
}

} // namespace
