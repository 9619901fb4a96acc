// Frames that fall between two ticks draw the ship, the camera, enemies,
// shots and particles between their poses at those ticks, turned the
// shorter way round; play itself never sees a drawn pose, and a shot or a
// particle taken from its pool again starts where it is fired or started.

#include "tests/headless/EnemyFixture.h"
#include "app/Activity.h"
#include "app/GameStates.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/PoolStart.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "objects/Laser.h"

#include <OgreBillboard.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace EnemyTest;

namespace {

// Where the ship, the camera, an enemy and a smoke particle stand, and how
// big the smoke is.
struct CScenePoints {
    Ogre::Vector3 ship, camera, enemy, smoke;
    float smokeSize;
};

class DrawnMotion : public EnemyFixture {
protected:
    // The ship steers right, so the camera follows it, an enemy flies into
    // the formation, and smoke drifts right and grows.
    void buildScene()
    {
        restart(5);
        // The same enemy each time: each pooled one keeps its own randoms.
        gObjectLists[LIST_ENEMY1]->cursor = nullptr;
        enemy = flyIn(1, 0, 2);
        gHero->state = STEER_RIGHT;
        smoke = startParticle(PARTICLE_TRAIL_SMOKE, 400, gPlayHeight, FIELD_Z, 1);
    }

    CScenePoints points() const
    {
        return {gHero->node->getPosition(), gCameraNode->getPosition(), enemy->node->getPosition(),
                smoke->billboard->getPosition(), smoke->billboard->getOwnWidth()};
    }

    // Frames of `frameTicks`: what each frame shows, and what play holds
    // once it is drawn.
    void playFrames(int frames, float frameTicks)
    {
        drawn.clear();
        held.clear();
        for (int i = 0; i < frames; ++i) {
            TestSupport::stepFrame(frameTicks, [this] { drawn.push_back(points()); });
            held.push_back(points());
        }
    }

    // Degrees of turn from one orientation to the other, the shorter way.
    static float turnBetween(const Ogre::Quaternion& a, const Ogre::Quaternion& b)
    {
        float cosine = std::min(1.0f, std::fabs(a.Dot(b)));
        return 2 * Ogre::Radian(std::acos(cosine)).valueDegrees();
    }

    CTheEnemyBase* enemy = nullptr;
    CTheParticle* smoke = nullptr;
    std::vector<CScenePoints> drawn;
    std::vector<CScenePoints> held;
};

} // namespace

TEST_F(DrawnMotion, AtTwoAndAHalfFramesATickEveryFrameShowsANewPicture)
{
    buildScene();
    TestSupport::stepFrames(5, 0.4f); // the ship gets under way
    playFrames(20, 0.4f);
    bool lastTickSeen = false;
    CScenePoints before{}; // where things stood before the last tick
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_NE(drawn[i].ship, drawn[i - 1].ship) << "frame " << i;
        EXPECT_NE(drawn[i].camera, drawn[i - 1].camera) << "frame " << i;
        EXPECT_NE(drawn[i].enemy, drawn[i - 1].enemy) << "frame " << i;
        EXPECT_NE(drawn[i].smoke, drawn[i - 1].smoke) << "frame " << i;
        EXPECT_NE(drawn[i].smokeSize, drawn[i - 1].smokeSize) << "frame " << i;
        if (held[i].ship != held[i - 1].ship) {
            before = held[i - 1];
            lastTickSeen = true;
        }
        if (lastTickSeen) {
            EXPECT_GT(drawn[i].ship.x, before.ship.x) << "frame " << i;
            EXPECT_LT(drawn[i].ship.x, held[i].ship.x) << "between the last two ticks, frame " << i;
            EXPECT_GT(drawn[i].smoke.x, before.smoke.x) << "frame " << i;
            EXPECT_LT(drawn[i].smoke.x, held[i].smoke.x) << "between the last two ticks, frame " << i;
            EXPECT_GT(drawn[i].smokeSize, before.smokeSize) << "frame " << i;
            EXPECT_LT(drawn[i].smokeSize, held[i].smokeSize) << "between the last two ticks, frame " << i;
        }
    }
}

// At two frames a tick every other frame falls on a whole tick: it shows
// what play held a tick before, as a frame a tick shows it today.
TEST_F(DrawnMotion, FramesOnWholeTicksShowThePositionsOfPlay)
{
    constexpr int TICKS = 30;
    buildScene();
    std::vector<CScenePoints> today{points()};
    playFrames(TICKS, 1);
    today.insert(today.end(), held.begin(), held.end());

    buildScene();
    playFrames(2 * TICKS, 0.5f);
    for (int tick = 0; tick < TICKS; ++tick) {
        const CScenePoints& shown = drawn[2 * tick];
        EXPECT_EQ(shown.ship, today[tick].ship) << "tick " << tick;
        EXPECT_EQ(shown.camera, today[tick].camera) << "tick " << tick;
        EXPECT_EQ(shown.enemy, today[tick].enemy) << "tick " << tick;
        EXPECT_EQ(shown.smoke, today[tick].smoke) << "tick " << tick;
        EXPECT_EQ(shown.smokeSize, today[tick].smokeSize) << "tick " << tick;
        EXPECT_EQ(held[2 * tick].ship, today[tick + 1].ship) << "play is the same, tick " << tick;
        EXPECT_EQ(held[2 * tick].camera, today[tick + 1].camera) << "tick " << tick;
        EXPECT_EQ(held[2 * tick].enemy, today[tick + 1].enemy) << "tick " << tick;
        EXPECT_EQ(held[2 * tick].smoke, today[tick + 1].smoke) << "tick " << tick;
        EXPECT_EQ(held[2 * tick].smokeSize, today[tick + 1].smokeSize) << "tick " << tick;
    }
}

// Paused or left for a menu, play is drawn as it stands; back in play, a
// frame before its first tick has nothing older to draw from.
TEST_F(DrawnMotion, FramesWithoutPlayAndTheFirstBackShowWherePlayLeftThings)
{
    auto expectDrawnAsHeld = [this](const char* when) {
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].ship, held[i].ship) << when << ", frame " << i;
            EXPECT_EQ(drawn[i].enemy, held[i].enemy) << when << ", frame " << i;
            EXPECT_EQ(drawn[i].smoke, held[i].smoke) << when << ", frame " << i;
            EXPECT_EQ(drawn[i].smokeSize, held[i].smokeSize) << when << ", frame " << i;
        }
    };
    buildScene();
    playFrames(4, 0.4f);
    gStateSwitch.leave();
    playFrames(2, 0.4f);
    expectDrawnAsHeld("without play");
    gStateSwitch.switchTo(gPlayListener);
    playFrames(1, 0.4f); // 0.9 of a tick on a fresh clock: no tick yet
    expectDrawnAsHeld("back in play");
}

// The laser pool's cursor is left on a shot in flight, as it is when the
// pool comes round to one: the next pair takes it back to the ship's guns.
TEST_F(DrawnMotion, AShotTakenAgainFromItsPoolIsNotDrawnFromItsOldPlace)
{
    buildScene();
    gHero->state = STEER_NONE;
    gObjectLists[LIST_LASERS]->cursor = nullptr;
    gHero->fireHeld = true;
    startActivity(ACT_RAPID_FIRE, -1, 0);
    TestSupport::stepFrames(12);
    // The oldest left shot with another shot after it in play: the pair
    // that takes it takes that one too.
    CObjectNode* taken = nullptr;
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_LASERS && static_cast<CTheLaser*>(node->collideable())->firstOfPair
            && node->next && node->next->homeListId == LIST_LASERS)
            taken = node;
    ASSERT_NE(taken, nullptr);
    CTheLaser* shot = static_cast<CTheLaser*>(taken->collideable());
    gObjectLists[LIST_LASERS]->cursor = taken;

    float farthest = shot->position[2];
    bool takenAgain = false;
    for (int frame = 0; frame < 20; ++frame) {
        TestSupport::stepFrame(0.4f, [&] {
            if (shot->node->isInSceneGraph()) {
                EXPECT_GE(shot->node->getPosition().z, shot->position[2]) << "frame " << frame;
            }
        });
        if (shot->position[2] > farthest && !takenAgain) {
            takenAgain = true;
            // Left there, the cursor would go on into the rest of play.
            gObjectLists[LIST_LASERS]->cursor = nullptr;
        }
        farthest = std::min(farthest, shot->position[2]);
    }
    EXPECT_TRUE(takenAgain) << "the pair took the shot back to the guns";
}

// A piece trails a puff each tick, taken from the particles' pool. The
// pool's cursor is left on the smoke, as it is when the pool comes round to
// a particle in flight: the piece's next puff is that smoke started again,
// far from where it drifted.
TEST_F(DrawnMotion, AParticleStartedAgainIsNotDrawnBetweenItsOldAndNewPlace)
{
    buildScene();
    TestSupport::stepFrames(5, 0.4f);
    startFromPool<CThePiece>(LIST_PIECES, [](CThePiece* piece) { piece->start(100, gPlayHeight, FIELD_Z); });
    CObjectNode* taken = gActiveNonCollideables->head;
    while (taken && taken->nonCollideable() != smoke)
        taken = taken->next;
    ASSERT_NE(taken, nullptr);
    gObjectLists[LIST_PARTICLES]->cursor = taken;

    bool startedAgain = false;
    CScenePoints start{}; // as play started the puff
    for (int frame = 0; frame < 8; ++frame) {
        CScenePoints shown{};
        TestSupport::stepFrame(0.4f, [&] { shown = points(); });
        if (!startedAgain && smoke->particleKind == PARTICLE_PUFF) {
            startedAgain = true;
            // Left there, the cursor would go on into the rest of play.
            gObjectLists[LIST_PARTICLES]->cursor = nullptr;
            start = points();
            EXPECT_LT(start.smoke.x, 300) << "started at the piece, far from its drift";
            EXPECT_EQ(shown.smoke, start.smoke) << "drawn where it starts, frame " << frame;
            EXPECT_EQ(shown.smokeSize, start.smokeSize) << "frame " << frame;
        } else if (startedAgain && points().smokeSize != start.smokeSize) {
            EXPECT_GT(shown.smokeSize, start.smokeSize) << "it grows from there, frame " << frame;
            EXPECT_LT(shown.smokeSize, points().smokeSize) << "frame " << frame;
            break;
        }
    }
    EXPECT_TRUE(startedAgain) << "the piece took the smoke";
}

// Boss 4's turret, aimed at a ship off to its side, turns on up through a
// whole turn; the aim after that brings its angle back within one. The pose play
// left it in and the pose of the next tick are then a whole turn apart as
// angles but five degrees apart as turns, on opposite sides of the
// orientations' sphere: every frame draws it within those five degrees.
TEST_F(DrawnMotion, ATurretTurningOnPastAWholeTurnIsDrawnTheShorterWayRound)
{
    gHero->invulnerable = true;
    CTheBossBase* boss = bringBoss(4);
    TestSupport::stepFrames(241); // its entry
    const float heading = Ogre::Degree(10).valueRadians();
    moveShip(boss->position[0] - 300 * std::cos(heading), boss->position[2] + 300 * std::sin(heading));
    boss->turretAngle = 350;
    boss->turretTurning = false;
    boss->turretNode->setOrientation(Ogre::Quaternion(Ogre::Degree(350 + 180), Ogre::Vector3::UNIT_Y));

    bool wrapped = false;
    Ogre::Quaternion held = boss->turretNode->getOrientation();
    for (int frame = 0; frame < 100; ++frame) { // four frames a tick: a quarter, half, three quarters
        const float angleBefore = boss->turretAngle;
        Ogre::Quaternion drawn;
        TestSupport::stepFrame(0.25f, [&] { drawn = boss->turretNode->getOrientation(); });
        wrapped = wrapped || boss->turretAngle < angleBefore - 180;
        const Ogre::Quaternion before = held;
        held = boss->turretNode->getOrientation();
        EXPECT_LE(turnBetween(drawn, held), 5.01f) << "frame " << frame;
        EXPECT_LE(turnBetween(drawn, before), 5.01f) << "frame " << frame;
    }
    EXPECT_TRUE(wrapped) << "the turret's angle came back within a turn";
}
