/*
 * Creates every list, registers it in gObjectLists under its id and fills the pools with heap
 * objects, one node each. This has to happen before any walk, unlinkNode or returnHome, which look
 * their lists up in those globals. The hero, the shield and the bosses are also kept in globals
 * beside their nodes, so they can be reached without going through a pool.
 */
#include "app/ObjectPools.h"
#include "app/Activity.h"
#include "app/ObjectList.h"
#include "objects/BossKinds.h"
#include "objects/EnemyKinds.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"

#include <cstring>
#include <new>

CTheHero* gHero = nullptr;
CObjectNode* gHeroNode = nullptr;
CTheShield* gShield = nullptr;
CObjectNode* gShieldNode = nullptr;
CTheBossBase* gBosses[BOSS_COUNT] = {};
CObjectNode* gBossNodes[BOSS_COUNT] = {};
int gBossCount = 0;

namespace {

CObjectList* makeList(int id)
{
    CObjectList* list = new CObjectList(id);
    gObjectLists[id] = list;
    return list;
}

// The object's base class picks the addObject overload, so the node's untyped pointer is made from
// the same base it is later cast back to.
template <class Object>
void fillPool(int id, int count)
{
    CObjectList* pool = makeList(id);
    for (int i = 0; i < count; ++i)
        pool->addObject(new Object);
}

// Emitters rely on zeroed storage: they have no constructor of their own
// beyond their base's.
void fillEmitterPool()
{
    CObjectList* pool = makeList(LIST_EMITTERS);
    for (int i = 0; i < EMITTER_POOL; ++i) {
        void* storage = ::operator new(sizeof(CTheEmitter));
        std::memset(storage, 0, sizeof(CTheEmitter));
        pool->addObject(new (storage) CTheEmitter);
    }
}

// Pushing at the head leaves the pool in reverse, the fifth boss first, so the arrays are the way
// to find a boss by its index.
template <class Boss>
void addBoss(CObjectList* pool, int index)
{
    gBosses[index] = new Boss;
    gBossNodes[index] = pool->addObject(gBosses[index]);
}

void fillBossPool()
{
    gBossCount = BOSS_COUNT;
    CObjectList* pool = makeList(LIST_BOSSES);
    addBoss<CTheBoss1>(pool, 0);
    addBoss<CTheBoss2>(pool, 1);
    addBoss<CTheBoss3>(pool, 2);
    addBoss<CTheBoss4>(pool, 3);
    addBoss<CTheBoss5>(pool, 4);
}

// CTheEnemyN fills the pool of kind N, so the classes come in kind order.
template <class... Enemy>
void fillEnemyPools()
{
    static_assert(sizeof...(Enemy) == ENEMY_KIND_COUNT, "a class for every enemy kind");
    // The fold below runs left to right: index 0 puts 30 CTheEnemy1 into list 4, and index 8 puts
    // 10 CTheEnemy9 into list 12.
    int index = 0;
    ((fillPool<Enemy>(LIST_ENEMY1 + index, ENEMY_POOL[index]), ++index), ...);
}

} // namespace

void createObjectPools()
{
    // The active lists start empty, with every object at home in its pool.
    gActiveCollideables = makeList(LIST_ACTIVE_COLLIDEABLE);
    gActiveNonCollideables = makeList(LIST_ACTIVE_NONCOLLIDEABLE);

    gHero = new CTheHero;
    gHeroNode = makeList(LIST_HERO)->addObject(gHero);
    gShield = new CTheShield;
    gShieldNode = makeList(LIST_SHIELD)->addObject(gShield);

    // Pools do not grow afterwards: with all 3 lights moved out, takeNext on their pool returns
    // null.
    fillPool<CTheLight>(LIST_LIGHTS, LIGHT_POOL);
    fillPool<CTheBonus>(LIST_BONUSES, BONUS_POOL);
    fillPool<CThePiece>(LIST_PIECES, PIECE_POOL);
    fillPool<CTheParticle>(LIST_PARTICLES, PARTICLE_POOL);
    fillEmitterPool();
    fillPool<CThePowerup>(LIST_POWERUPS, POWERUP_POOL);
    fillBossPool();
    fillEnemyPools<CTheEnemy1, CTheEnemy2, CTheEnemy3, CTheEnemy4, CTheEnemy5, CTheEnemy6, CTheEnemy7,
                   CTheEnemy8, CTheEnemy9>();
    fillPool<CTheLaser>(LIST_LASERS, LASER_POOL);
    fillPool<CTheMissile>(LIST_MISSILES, MISSILE_POOL);
    fillPool<CActivity>(LIST_ACTIVITIES, ACTIVITY_POOL);
}
