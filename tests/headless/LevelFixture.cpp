#include "tests/headless/LevelFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/PlayFrameListener.h"
#include "app/ReinforcementSequences.h"
#include "app/StateFlags.h"
#include "app/Application.h"

#include <OgreRoot.h>

namespace LevelTest {

void buildLevel(int level)
{
    TestSupport::ensureWorld();
    gRoot->removeFrameListener(gPlayListener);
    deactivateAll();
    clearActivityFlags();
    gLevel = level;
    buildLoadedLevel();
}

void play(int frames)
{
    gPaused = false;
    gInGame = true;
    gRoot->addFrameListener(gPlayListener);
    TestSupport::stepFrames(frames);
}

void stopPlaying()
{
    gRoot->removeFrameListener(gPlayListener);
    TestSupport::stepFrame();
}

std::vector<CActivity*> running(int type)
{
    std::vector<CActivity*> found;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->nonCollideable()->kind == type && !node->nonCollideable()->finished)
            found.push_back(static_cast<CActivity*>(node->nonCollideable()));
    return found;
}

int activeCount(int category, int kind)
{
    int count = 0;
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        CCollideableObject* object = node->collideable();
        if (object->category == category && (kind == -1 || object->kind == kind))
            ++count;
    }
    return count;
}

bool everythingHome()
{
    for (int id = 0; id < LIST_COUNT; ++id) {
        CObjectList* list = gObjectLists[id];
        if (!list)
            continue;
        for (CObjectNode* node = list->head; node; node = node->next)
            if (node->homeListId != id || node->currentListId != id)
                return false;
    }
    return true;
}

void giveSequence(int level, std::vector<int> kinds)
{
    gReinforcementSequences[level] = std::make_unique<std::vector<int>>(std::move(kinds));
}

} // namespace LevelTest
