#pragma once
// The ship alone on a level-1 field of the headless world, with every pool
// reset as a level build resets it, driven by the real play state (no input
// device: the tests write the ship's steering and fire flags themselves).

#include "tests/support/HeadlessWorld.h"

class CCollideableObject;
class CNonCollideableObject;
class CTheLaser;
class CTheEnemyBase;

namespace CombatTest {

constexpr float CAMERA_Z = -1000;
constexpr float HERO_Z = CAMERA_Z + 230;

class CombatFixture : public TestSupport::HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames of play at one tick each: collision pass, then both walks.
    static void play(int frames = 1);

    // Active objects of a category (and kind, unless -1), or of a class.
    static int activeCollideables(int category, int kind = -1);
    static int activeParticles(int particleKind = -1);
    static int activeOf(int listId);
    static bool isActive(const CCollideableObject* object);
    static bool isActive(const CNonCollideableObject* object);
    static int runningActivities(int type);

    // A pooled enemy of the kind standing on the play plane at (x, z) but
    // left out of play: a partner for contacts.
    static CTheEnemyBase* enemyAt(int enemyKind, float x, float z);
    // Flags a contact the way the collision pass does.
    static void touch(CCollideableObject* a, CCollideableObject* b);
};

} // namespace CombatTest
