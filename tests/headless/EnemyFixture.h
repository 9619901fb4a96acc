#pragma once
// Enemies and bosses on the play field of level 1 as it stands after the
// intro (camera, ship's line, formation cells), with every enemy kind ready,
// driven by the real play state. No dives are scheduled; the tests start
// what they look at themselves.

#include "tests/headless/CombatFixture.h"

#include <set>

class CTheEnemyBase;
class CTheBossBase;
class CTheLaser;

namespace EnemyTest {

constexpr float FIELD_Z = 11050;   // the camera's depth
constexpr float SHIP_Z = 11330;    // the ship's line of level 1
constexpr float FIRST_ROW_Z = 10930;
// A boss level's field: its one numbered floor lies at the origin.
constexpr float BOSS_FIELD_Z = 250;
constexpr float BOSS_SHIP_Z = 530;

// The centre of a formation cell.
float cellX(int column);
float cellZ(int row);

class EnemyFixture : public CombatTest::CombatFixture {
protected:
    void SetUp() override;
    // Starts the fixture over with the random numbers of `seed`, so that a
    // scene built twice is the same scene.
    void restart(unsigned seed);

    // A pooled enemy of the kind activated into the cell and made active.
    static CTheEnemyBase* place(int enemyKind, int row, int column);
    static CTheEnemyBase* flyIn(int enemyKind, int row, int column);
    // A kind 1 enemy brought in as the extra of a side slot, counted and
    // recorded as the extra-enemy activity does.
    static CTheEnemyBase* bringExtra(int slot);
    // The boss of a level group, reset and brought in as its level does,
    // on its level's field.
    static CTheBossBase* bringBoss(int number);
    static void moveShip(float x, float z = SHIP_Z);
    // A shot that is not in play: only its partner sees the contact.
    static CTheLaser* idleShot(int laserKind);

    // Counts the enemy shots (or beam halves) that went out in one frame.
    int shotsInFrame();

private:
    std::set<CTheLaser*> seenShots;
};

} // namespace EnemyTest
