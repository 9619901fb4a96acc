/*
 * Builds levels in the headless world and steps them, for tests that need real play rather than
 * single calls. buildLevel empties the world first, play then switches to the play state and runs
 * frames, and stopPlaying leaves it; the counting helpers walk the live object lists in between.
 * All of it works on the game's globals, so what one test leaves there the next one can find.
 */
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
#include "app/GameStates.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <OgreArchiveManager.h>
#include <OgreRoot.h>

#include <filesystem>

namespace LevelTest {

void buildLevel(int level)
{
    TestSupport::ensureWorld();
    gStateSwitch.leave();
    deactivateAll();
    clearActivityFlags();
    // buildLoadedLevel takes no argument and goes by gLevel, so this must be set first.
    gLevel = level;
    buildLoadedLevel();
}

void play(int frames)
{
    gPaused = false;
    gInGame = true;
    gStateSwitch.switchTo(gPlayListener);
    TestSupport::stepFrames(frames);
}

void stopPlaying()
{
    gStateSwitch.leave();
    TestSupport::stepFrame();
}

std::vector<CActivity*> running(int type)
{
    std::vector<CActivity*> found;
    // A finished activity stays in the list until the next walk sends it home, hence the second
    // test.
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
    // Checked from the lists' side: an object still in play is found in an active list whose id is
    // not its home's, which is enough to fail.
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

void useLevelArchives(const std::string& name)
{
    gBaseDir = TestSupport::makeScratchDir(name);
    for (const char* archive :
         {"hero/hero", "enemy_group_1", "enemy_group_2", "enemy_group_3", "enemy_group_4", "boss1", "boss2",
          "boss3", "boss4", "boss5", "level1_10/bgs", "level11_20/bgs", "level21_30/bgs", "level31_40/bgs",
          "level41_50/bgs"}) {
        // gBaseDir is joined without a separator, so it must end in one.
        const std::string path = gBaseDir + "res/" + archive + ".oz";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TestSupport::writeScrambledArchive(path, {{"readme.txt", "stand-ins serve"}});
    }
    // The factory and the loader are globals made on first use; a later call finds them set and
    // does not register the factory twice.
    if (!gScrambledZipFactory) {
        gScrambledZipFactory = OGRE_NEW ScrambledZipFactory();
        Ogre::ArchiveManager::getSingleton().addArchiveFactory(gScrambledZipFactory);
    }
    if (!gResourceSetLoader)
        gResourceSetLoader = new CResourceSetLoader;
    gIntroDone = true;
    gInMenu = false;
    gInGame = true;
}

} // namespace LevelTest
