/*
 * Builds the scene in which the enemy and boss tests run, and puts single enemies, extras, bosses
 * and shots into it. SetUp lays out level 1's field through the game's globals, so it has to run
 * before the helpers, which read and change those same globals. Each helper that brings an enemy
 * or boss into play takes a pooled or fixed object, activates it and moves its node into
 * gActiveCollideables, the list that shotsInFrame walks after a frame. bringBoss replaces SetUp's
 * level, field and camera with those of a boss level.
 */
#include "tests/headless/EnemyFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"

#include <OgreMaterialManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>

namespace EnemyTest {

// Cells are 80 apart and column 0 is centred on 40, so column 3 gives 280; row 2 below gives 10930
// + 160 = 11090.
float cellX(int column) { return column * 80.0f + 40; }
float cellZ(int row) { return FIRST_ROW_Z + row * 80.0f; }

namespace {

// The bodies' materials come with the level groups' archives; the enemies
// switch some of them by name, so plain ones stand in here.
void makeBodyMaterials()
{
    TestSupport::standInMaterials({
        "enemy1", "enemy2", "enemy3", "enemy4", "enemy5_1", "enemy5_2", "enemy5_3", "enemy6", "enemy7",
        "enemy8", "enemy9", "boss1", "boss2_1", "boss2_2", "boss2_3", "boss3", "boss4", "boss5",
    });
}

} // namespace

void EnemyFixture::SetUp()
{
    CombatFixture::SetUp();
    makeBodyMaterials();
    // A level of the last group makes every enemy kind ready; the field is
    // laid out as level 1's.
    gLevel = 41;
    resetPools();
    gPaused = false;
    gLevelInGroup = 1;
    gShotsPerVolley = 3;
    gShotDelayBound = 150;
    gEnemyLaserSpeed = 12;
    gDropMax = 0;

    setFieldBoundsAround(FIELD_Z);
    gCameraNode->setPosition(400, 850, FIELD_Z);
    // gCameraPos is set together with the node, and the scroll target equals the camera's depth,
    // so no scrolling is due at the start.
    gCameraPos = gCameraNode->getPosition();
    gScrollTargetZ = FIELD_Z;
    moveShip(400);
}

void EnemyFixture::restart(unsigned seed)
{
    // Seeded before the rebuild, so that random numbers drawn while setting up follow the seed as
    // well.
    std::srand(seed);
    TearDown();
    SetUp();
}

// Placing the ship rearms it; a protected ship stays protected here.
void EnemyFixture::moveShip(float x, float z)
{
    bool invulnerable = gHero->invulnerable;
    gHero->placeAt(Ogre::Vector3(x, gPlayHeight, z));
    gHero->invulnerable = invulnerable;
    gHero->position[0] = x;
    gHero->position[2] = z;
}

CTheLaser* EnemyFixture::idleShot(int laserKind)
{
    CTheLaser* laser = static_cast<CTheLaser*>(gObjectLists[LIST_LASERS]->takeNext()->collideable());
    laser->start(laserKind, 0, gPlayHeight, 0, true);
    return laser;
}

CTheEnemyBase* EnemyFixture::place(int enemyKind, int row, int column)
{
    // One list per kind, in order: kind 1 takes from LIST_ENEMY1, kind 9 from eight lists further
    // on.
    CObjectNode* node = gObjectLists[LIST_ENEMY1 + enemyKind - 1]->takeNext();
    CTheEnemyBase* enemy = static_cast<CTheEnemyBase*>(node->collideable());
    enemy->activate(row, column, true, false);
    gActiveCollideables->moveIn(node);
    return enemy;
}

CTheEnemyBase* EnemyFixture::flyIn(int enemyKind, int row, int column)
{
    CObjectNode* node = gObjectLists[LIST_ENEMY1 + enemyKind - 1]->takeNext();
    CTheEnemyBase* enemy = static_cast<CTheEnemyBase*>(node->collideable());
    // The two flags are the reverse of those in place, which puts the enemy straight into its
    // cell.
    enemy->activate(row, column, false, true);
    gActiveCollideables->moveIn(node);
    return enemy;
}

CTheEnemyBase* EnemyFixture::bringExtra(int slot)
{
    CObjectNode* node = gObjectLists[LIST_ENEMY1]->takeNext();
    CTheEnemyBase* extra = static_cast<CTheEnemyBase*>(node->collideable());
    gExtraAlive += 1;
    extra->activateExtra(slot);
    gExtraSlots[slot] = extra;
    gActiveCollideables->moveIn(node);
    return extra;
}

CTheBossBase* EnemyFixture::bringBoss(int number)
{
    gLevel = number * 10;
    gLevelInGroup = 10;
    gBossLevel = true;
    setFieldBoundsAround(BOSS_FIELD_Z);
    gCameraNode->setPosition(400, 850, BOSS_FIELD_Z);
    gCameraPos = gCameraNode->getPosition();
    gScrollTargetZ = BOSS_FIELD_Z;
    moveShip(400, BOSS_SHIP_Z);
    CTheBossBase* boss = gBosses[number - 1];
    // Each number has one boss object that every call reuses, so it is reset before it is
    // activated.
    boss->reset();
    boss->activate();
    gActiveCollideables->moveIn(gBossNodes[number - 1]);
    return boss;
}

int EnemyFixture::shotsInFrame()
{
    play();
    int started = 0;
    std::set<CTheLaser*> now;
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        if (node->homeListId != LIST_LASERS || node->collideable()->kind != 1)
            continue;
        CTheLaser* laser = static_cast<CTheLaser*>(node->collideable());
        now.insert(laser);
        // Shots are told apart by pointer against the last call's set; a first call therefore
        // counts the enemy shots already in play too.
        if (!seenShots.count(laser))
            ++started;
    }
    seenShots = now;
    return started;
}

} // namespace EnemyTest
