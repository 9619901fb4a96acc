#include "objects/ExtraEnemies.h"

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
