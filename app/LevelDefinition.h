#pragma once
// The 50 levels: for a level number, `defineLevel` writes its formation and
// its tuning values into the globals below, which the level flow and the
// game objects read until the next definition.

#include <vector>

struct CFormationEntry {
    int kind;   // enemy kind 1 to ENEMY_KIND_COUNT
    int row;    // 0 to 3; row 3 is nearest the ship
    int column; // 0 to 9
};

constexpr int LEVEL_COUNT = 50;

// Every tenth level is a boss's: it places no formation and plays the boss
// track.
constexpr bool isBossLevel(int level) { return level % 10 == 0; }
constexpr int EXTRA_KIND_SLOTS = 3;
constexpr int DROP_LIST_SLOTS = 8;

extern std::vector<CFormationEntry> gFormation; // in placement order
extern float gDiveInterval;   // ticks between two dive launches
extern float gDiveCountdown;  // ticks to the next dive launch
extern float gShotDelayBound; // an enemy's pause after each volley
extern int gShotsPerVolley;
extern float gEnemyLaserSpeed;
extern float gMissileSpeed;
extern float gMissileTurnRate; // degrees per tick
extern bool gBossLevel;        // levels 10, 20, 30, 40 and 50
extern int gExtraKinds[EXTRA_KIND_SLOTS];
extern int gExtraKindCursor;
extern int gExtraKindLast;
extern int gDropList[DROP_LIST_SLOTS]; // power-up kinds handed to carrier enemies
extern int gDropCursor;
extern int gDropWrap;   // last index of gDropList in use
extern int gDropMax;    // most power-ups handed out in one level
extern int gDropStride; // every gDropStride-th activated enemy carries one

// Per-level counters, zeroed by every definition. gPowerupsDropped counts
// the carriers against gDropMax and nothing else zeroes it.
extern int gPowerupsDropped;
extern int gPowerupsCollected;
extern int gSpawnedEnemyCount;
extern int gLiveEnemyCount; // formation enemies alive (zeroed by the level reset)

// Defines the level; -1 means gLevel. Numbers outside 1 to 50 get only the
// tuning that follows from the number.
void defineLevel(int level);

// No level defined, every count at zero, as at a fresh start.
void resetLevelDefinition();
