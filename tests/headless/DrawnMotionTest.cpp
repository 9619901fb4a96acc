// Frames that fall between two ticks draw the ship, the camera, enemies and
// shots between their poses at those ticks; play itself never sees a drawn
// pose, and a shot taken from its pool again starts where it is fired.

#include "tests/headless/EnemyFixture.h"
#include "app/Activity.h"
#include "app/GameStates.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayFrameListener.h"
#include "app/World.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <vector>

using namespace EnemyTest;

namespace {

// Where the ship, the camera and an enemy stand.
struct CScenePoints {
    Ogre::Vector3 ship, camera, enemy;
};

class DrawnMotion : public EnemyFixture {
protected:
    // The ship steers right, so the camera follows it, and an enemy flies
    // into the formation.
    void buildScene()
    {
        restart(5);
        // The same enemy each time: each pooled one keeps its own randoms.
        gObjectLists[LIST_ENEMY1]->cursor = nullptr;
        enemy = flyIn(1, 0, 2);
        gHero->state = STEER_RIGHT;
    }

    CScenePoints points() const
    {
        return {gHero->node->getPosition(), gCameraNode->getPosition(), enemy->node->getPosition()};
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

    CTheEnemyBase* enemy = nullptr;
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
    float shipBefore = 0; // where the ship stood before the last tick
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_NE(drawn[i].ship, drawn[i - 1].ship) << "frame " << i;
        EXPECT_NE(drawn[i].camera, drawn[i - 1].camera) << "frame " << i;
        EXPECT_NE(drawn[i].enemy, drawn[i - 1].enemy) << "frame " << i;
        if (held[i].ship != held[i - 1].ship) {
            shipBefore = held[i - 1].ship.x;
            lastTickSeen = true;
        }
        if (lastTickSeen) {
            EXPECT_GT(drawn[i].ship.x, shipBefore) << "frame " << i;
            EXPECT_LT(drawn[i].ship.x, held[i].ship.x) << "between the last two ticks, frame " << i;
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
        EXPECT_EQ(held[2 * tick].ship, today[tick + 1].ship) << "play is the same, tick " << tick;
        EXPECT_EQ(held[2 * tick].camera, today[tick + 1].camera) << "tick " << tick;
        EXPECT_EQ(held[2 * tick].enemy, today[tick + 1].enemy) << "tick " << tick;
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
