/*
 * Helpers that put shared game state back between tests and step an activity by hand, all through
 * the game's own globals and calls.
 */
#include "tests/support/GameWorld.h"
#include "tests/support/HeadlessWorld.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/Awards.h"
#include "app/GameStates.h"
#include "app/SaveFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"

namespace TestSupport {

void returnEverythingHome()
{
    // Reading the head afresh each turn relies on returnHome unlinking it.
    for (CObjectList* active : {gActiveCollideables, gActiveNonCollideables})
        while (active->head)
            returnHome(active->head);
}

void endGameStates()
{
    gStateSwitch.leave();
    endAchievementDisplay();
    gStateSwitch.stopSide(gSaveListener);
}

int updatesUntilFinished(CActivity* activity, int limit)
{
    // An activity already finished still gets one update and returns 1.
    for (int n = 1; n <= limit; ++n) {
        activity->update();
        if (activity->finished)
            return n;
    }
    return -1;
}

} // namespace TestSupport
