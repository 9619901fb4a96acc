#include "app/SaveFrameListener.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"


CSaveFrameListener* gSaveListener = nullptr;

namespace {
// The timer runs three times as fast as the ticks: 180 is one second. It
// takes its own frame's time, as it runs beside whichever state steps.
constexpr float SHOWN_AFTER_SAVE = 180;
constexpr int COMMITTED_AWARDS = 10; // awards 0 to 9 can be granted
} // namespace

void commitLevelToProfile()
{
    // Once the last life is lost the file holds the new game, and the game
    // over commits the finished one itself: a level that ends during its
    // pause must not write the old game back.
    if (gGameOverPending)
        return;
    CProfileRecord& record = gProfileStore->current;
    record.score += gLevelScore;
    gLevelScore = 0;
    for (int award = 0; award < COMMITTED_AWARDS; ++award) {
        if (gLevelAwards[award]) {
            record.awards[award] = 1;
            gLevelAwards[award] = false;
        }
    }
    record.level = gLevel;
    record.lives += gLevelLivesDelta;
    gLevelLivesDelta = 0;
    record.energy = gHero->energy;
    gProfileStore->save(gProfileStore->activeIndex);
}

void CSaveFrameListener::enter()
{
    reset();
}

void CSaveFrameListener::reset()
{
    done = false;
    timer = 0;
}

bool CSaveFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    if (!done) {
        commitLevelToProfile();
        done = true;
    } else if (timer < SHOWN_AFTER_SAVE) {
        timer += 3 * ticksFor(event.timeSinceLastFrame);
    } else {
        gSaveFinished = true;
        gStateSwitch.stopSide(this);
    }
    return true;
}
