#include "app/FormationGrid.h"
#include "app/ActivityState.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ReinforcementSequences.h"
#include "app/UnknownEnemyKind.h"
#include "objects/Enemies.h"

#include <algorithm>
#include <iterator>

CTheEnemyBase* gFormationGrid[FORMATION_CELLS] = {};
std::deque<CReinforcementEntry> gReinforcementQueue;
std::size_t gSequenceCursor = 0;
bool gCellReserved[FORMATION_CELLS] = {};
bool gColumnReserved[FORMATION_COLUMNS] = {};

CReinforcementSpawner* gReinforcementSpawner = nullptr;

int levelBeingFilled()
{
    return gLevelAdvancing ? gNextLevel : gLevel;
}

const std::vector<int>* enemySequenceOf(int level)
{
    if (level < 0 || level >= REINFORCEMENT_LEVELS)
        return nullptr;
    return gReinforcementSequences[level].get();
}

bool enemyKindReady(int kind)
{
    if (kind == 0)
        return false;
    if (kind > 0 && kind <= ENEMY_KIND_COUNT) {
        // No default: the compiler names a kind left out of the switch.
        switch (EnemyKind(kind)) {
        case KIND_PLAIN: case KIND_SHIELDED: case KIND_LAUNCHER:
        case KIND_AIMER: case KIND_BEAMER: case KIND_DEFLECTOR: return true;
        case KIND_BLADE: return gLevel > 20;
        case KIND_HOPPER: return gLevel > 30;
        case KIND_FLIPPER: return gLevel > 40;
        }
    }
    reportUnknownEnemyKind(kind);
    return false;
}

void CReinforcementSpawner::clear()
{
    gReinforcementQueue.clear();
    for (bool& reserved : gCellReserved)
        reserved = false;
    for (bool& reserved : gColumnReserved)
        reserved = false;
}

void CReinforcementSpawner::enqueue(int kind)
{
    gReinforcementQueue.push_back({kind});
}

void CReinforcementSpawner::selectLevel(int)
{
    gSequenceCursor = 0;
}

namespace {

// A placeholder takes the next kind of the downloaded sequence; 0 when the
// level has none or it is used up. The server's values are taken as they
// come and checked by the caller.
int resolveKind(int kind)
{
    if (kind != 0)
        return kind;
    int level = levelBeingFilled();
    const std::vector<int>* sequence = level > 2 ? enemySequenceOf(level) : nullptr;
    if (!sequence || gSequenceCursor >= sequence->size())
        return 0;
    return (*sequence)[gSequenceCursor++];
}

} // namespace

bool CReinforcementSpawner::spawnInto(int row, int column)
{
    broughtEnemy = false;
    if (gReinforcementQueue.empty())
        return false;
    if (row < 0 || row >= FORMATION_ROWS || column < 0 || column >= FORMATION_COLUMNS)
        return true;
    int cell = row * FORMATION_COLUMNS + column;
    if (gCellReserved[cell] || gFormationGrid[cell])
        return true;

    lastEntry = gReinforcementQueue.front();
    gReinforcementQueue.pop_front();
    // An entry that names no kind this level can bring in (a placeholder
    // past the end of the sequence, a level without one, a kind out of range
    // or one whose pool is not ready) is dropped: kept, it would hold a cell
    // and its column for the rest of the level.
    int kind = resolveKind(lastEntry.kind);
    lastEntry.kind = kind;
    if (!enemyKindReady(kind))
        return true;
    CObjectNode* node = gObjectLists[LIST_ENEMY1 + kind - 1]->takeNext();
    if (!node) {
        // Every enemy of the kind is in play: it comes later.
        enqueue(kind);
        return true;
    }
    gColumnReserved[column] = true;
    gCellReserved[cell] = true;
    lastNode = node;
    static_cast<CTheEnemyBase*>(node->collideable())->activate(row, column, false, true);
    gActiveCollideables->moveIn(node);
    broughtEnemy = true;
    return true;
}

void resetFormationGrid()
{
    std::fill(std::begin(gFormationGrid), std::end(gFormationGrid), nullptr);
    gSequenceCursor = 0;
    gReinforcementSpawner->clear();
    *gReinforcementSpawner = CReinforcementSpawner();
}
