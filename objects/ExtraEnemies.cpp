/*
 * Keeps the side slots and counters of the extra enemies as plain globals; a scan for filled slots
 * gives the count, and the reset clears pointers and flags without destroying any enemy.
 */
#include "objects/ExtraEnemies.h"

#include <algorithm>
#include <iterator>

CTheEnemyBase* gExtraSlots[EXTRA_SLOTS] = {};
int gExtraAlive = 0;
int gExtrasStarted = 0;
int gExtraLimit = 3;
bool gExtraFirstAidDropped = false;
bool gExtraLifeDropped = false;

int extrasInSlots()
{
    int count = 0;
    for (CTheEnemyBase* slot : gExtraSlots)
        if (slot)
            ++count;
    return count;
}

void resetExtraEnemies()
{
    std::fill(std::begin(gExtraSlots), std::end(gExtraSlots), nullptr);
    gExtraAlive = 0;
    gExtrasStarted = 0;
    gExtraLimit = 3;
    gExtraFirstAidDropped = false;
    gExtraLifeDropped = false;
}
