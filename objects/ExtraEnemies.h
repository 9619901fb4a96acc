#pragma once
// The side enemies that come in during an in-place advance or while a boss
// is away: one per side slot.

class CTheEnemyBase;

constexpr int EXTRA_SLOTS = 3;

extern CTheEnemyBase* gExtraSlots[EXTRA_SLOTS];
extern int gExtraAlive;   // extra enemies in play
extern int gExtrasStarted; // brought in by the running extra-enemy activity
extern int gExtraLimit;    // most extra enemies in play at once
extern bool gExtraFirstAidDropped;
extern bool gExtraLifeDropped;

// The extra enemies recorded in the slots: what gExtraAlive counts.
int extrasInSlots();

// No extra enemy in play or brought in.
void resetExtraEnemies();
