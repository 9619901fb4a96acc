#pragma once
// The enemy sequences of a level group, fetched from the secure server.

// Fills gReinforcementSequences for `levelGroup` (1 to 5) and sets
// gLevelGroup; returns true when the download failed.
bool fetchReinforcementSequences(int levelGroup);
