#pragma once
// The fixed pools of every object class, made once at world set-up.

#include "objects/EnemyKind.h"

#include <iterator>

class CObjectNode;
class CTheHero;
class CTheShield;
class CTheBossBase;

constexpr int BOSS_COUNT = 5;

extern CTheHero* gHero;
extern CObjectNode* gHeroNode;
extern CTheShield* gShield;
extern CObjectNode* gShieldNode;
extern CTheBossBase* gBosses[BOSS_COUNT]; // the boss of level group g at g - 1
extern CObjectNode* gBossNodes[BOSS_COUNT];
extern int gBossCount;

// Pool sizes.
constexpr int LIGHT_POOL = 3;
constexpr int BONUS_POOL = 20;
constexpr int PIECE_POOL = 10;
constexpr int PARTICLE_POOL = 500;
constexpr int EMITTER_POOL = 30;
constexpr int POWERUP_POOL = 20;
constexpr int LASER_POOL = 200;
constexpr int MISSILE_POOL = 3;
constexpr int ACTIVITY_POOL = 100;
constexpr int ENEMY_POOL[] = {30, 14, 10, 10, 10, 14, 10, 10, 10}; // kinds 1 to ENEMY_KIND_COUNT
static_assert(std::size(ENEMY_POOL) == ENEMY_KIND_COUNT, "a pool size for every enemy kind");

// Builds every list and pool; called once.
void createObjectPools();
