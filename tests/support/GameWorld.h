#pragma once
// Helpers of the logic tests over the headless world (resetWorld).

#include "tests/support/HeadlessWorld.h"

class CActivity;

namespace TestSupport {

// Sends every active object home and clears the flags a test may have left.
void returnEverythingHome();

// Leaves the current game state, ends an award display and stops the save,
// so that no state of an earlier test runs on in the next.
void endGameStates();

// Updates the activity until it finishes; returns the number of updates
// that took, or -1 when it has not finished within `limit`.
int updatesUntilFinished(CActivity* activity, int limit = 2000);

} // namespace TestSupport
