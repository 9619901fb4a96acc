#pragma once
// The 4 by 10 formation grid and the reinforcement spawner that brings the
// level's next enemies into free cells.

#include <cstddef>
#include <deque>
#include <vector>

class CTheEnemyBase;
class CObjectNode;

constexpr int FORMATION_ROWS = 4;
constexpr int FORMATION_COLUMNS = 10;
constexpr int FORMATION_CELLS = FORMATION_ROWS * FORMATION_COLUMNS;

// The enemy in each cell, by row x 10 + column; null for a free cell.
extern CTheEnemyBase* gFormationGrid[FORMATION_CELLS];

struct CReinforcementEntry {
    int kind; // enemy kind 1 to ENEMY_KIND_COUNT; 0 takes the next kind of the level's downloaded sequence
};

// Entries leave from the front: every enqueue starts the next take at the
// first entry again, so an enemy that leaves the field alive comes back
// after everything already queued.
extern std::deque<CReinforcementEntry> gReinforcementQueue;
extern std::size_t gSequenceCursor; // the next kind a placeholder takes
extern bool gCellReserved[FORMATION_CELLS];      // a reinforcement is on its way into the cell
extern bool gColumnReserved[FORMATION_COLUMNS];  // ... into a cell of the column: no dive from it

class CReinforcementSpawner {
public:
    // Empties the queue and every reservation.
    void clear();
    void enqueue(int kind);
    // Placeholders read the level's downloaded sequence from its start.
    void selectLevel(int level);
    // Brings the next queued enemy into the cell. False only when the queue
    // is empty; `broughtEnemy` tells whether an enemy is on its way.
    bool spawnInto(int row, int column);

    CObjectNode* lastNode = nullptr;      // the enemy brought in last
    CReinforcementEntry lastEntry = {0};  // the entry taken out last
    bool broughtEnemy = false;            // the last spawnInto brought an enemy
};

extern CReinforcementSpawner* gReinforcementSpawner;

// The level whose enemies are being brought in: the next level while an
// in-place advance runs, else gLevel.
int levelBeingFilled();

// Whether enemies of the kind can come into play on this level: the pools
// of kinds 7, 8 and 9 are only made ready above levels 20, 30 and 40. Kind 0
// (nothing to bring) is not ready; a number outside 0 to ENEMY_KIND_COUNT,
// or a kind left out of its table, is not ready and is reported
// (`reportUnknownEnemyKind`).
bool enemyKindReady(int kind);

// The downloaded enemy sequence of a level, or null (also for numbers
// outside the table).
const std::vector<int>* enemySequenceOf(int level);

// Every cell empty, no queue, no reservation, nothing brought in.
void resetFormationGrid();
