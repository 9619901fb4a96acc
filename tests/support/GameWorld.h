#pragma once
// Process-wide game state for logic tests: the headless engine as gRoot and
// the object pools, made once per test process.

#include "tests/support/HeadlessOgre.h"

class CActivity;

namespace TestSupport {

// Makes the headless engine the game's root and builds the object pools.
void ensurePools();

// Sends every active object home and clears the flags a test may have left.
void returnEverythingHome();

// Leaves the current game state, ends an award display and stops the save,
// so that no state of an earlier test runs on in the next.
void endGameStates();

// Updates the activity until it finishes; returns the number of updates
// that took, or -1 when it has not finished within `limit`.
int updatesUntilFinished(CActivity* activity, int limit = 2000);

} // namespace TestSupport
