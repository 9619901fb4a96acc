/*
 * Checks that the save state writes a finished level's results to the profile file and reports its
 * end only after a delay. The fixture opens a store on a scratch file and creates one profile,
 * which the save then updates. The test sets the level's globals, starts the save as a side state
 * and steps frames by hand, so the moment of each effect can be checked.
 */
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "app/SaveFrameListener.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TestPaths.h"

#include <OgreRoot.h>

#include <cstring>

using namespace TestSupport;

namespace {

class SaveState : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        // The path has to be changed before the store is opened, as open() works on the file it
        // names.
        gProfilesPath = makeScratchDir("save-state") + "profiles.dat";
        delete gProfileStore; // the pools' world opened one over another file
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        ASSERT_TRUE(gProfileStore->create("Ada"));
    }

    void TearDown() override
    {
        // The save is stopped and a frame run while the store still exists; only then is the store
        // deleted.
        gStateSwitch.stopSide(gSaveListener);
        stepFrame();
        delete gProfileStore;
        gProfileStore = nullptr;
    }

    // Reads through a store of its own, so the result is what reached the file and not what
    // gProfileStore holds in memory.
    static CProfileRecord recordOnDisk()
    {
        CProfileStore reader;
        reader.open();
        reader.load(0);
        return reader.current;
    }
};

} // namespace

TEST_F(SaveState, CommitsTheLevelInItsFirstFrameAndFinishesASecondLater)
{
    gLevel = 7;
    gLevelScore = 1200;
    gLevelLivesDelta = -1;
    gLevelAwards[2] = true;
    gLevelAwards[12] = true; // beyond the awards the game grants
    gHero->energy = 64;
    gSaveFinished = false;
    gSpeedFactor = 1; // written by the state the save runs beside
    gStateSwitch.startSide(gSaveListener);

    stepFrame();
    CProfileRecord saved = recordOnDisk();
    EXPECT_STREQ(saved.name, "Ada");
    EXPECT_EQ(saved.score, 1200);
    EXPECT_EQ(saved.level, 7);
    // The new profile's 3 lives plus the level's delta of -1.
    EXPECT_EQ(saved.lives, 2);
    EXPECT_EQ(saved.energy, 64);
    EXPECT_EQ(saved.awards[2], 1);
    EXPECT_EQ(saved.awards[12], 0);
    // The level's results are cleared once committed, so a second save cannot add them again.
    EXPECT_EQ(gLevelScore, 0);
    EXPECT_EQ(gLevelLivesDelta, 0);
    EXPECT_FALSE(gLevelAwards[2]);

    // The write took the first frame. Sixty more are not enough; the one after them sets the flag.
    stepFrames(60);
    EXPECT_FALSE(gSaveFinished) << "the indicator stays a full second after the write";
    stepFrame();
    EXPECT_TRUE(gSaveFinished);
    // A global that outlives the test, so it is put back by hand.
    gLevelAwards[12] = false;
}
