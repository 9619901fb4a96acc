/*
 * Checks which archives and sound effects are loaded for the intro, the menu and the levels. The
 * suite first writes a small scrambled archive for each of the game's paths and sets up the
 * globals the loader works with. A test then picks a phase with enterPhase(), calls load(), and
 * reads back the resource group's locations, its parsed materials and the effect table. Each
 * load() replaces what the one before it left in the group, so tests can run several phases on one
 * loader.
 */
#include "app/Application.h"
#include "app/LevelState.h"
#include "app/StateFlags.h"
#include "audio/AudioDevice.h"
#include "audio/SoundTables.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <OgreArchiveManager.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <filesystem>

#include <unistd.h>

using namespace TestSupport;

namespace {

using Paths = std::vector<std::string>;

const Paths ALL_ARCHIVES = {
    "res/intro.oz", "res/mm.oz", "res/logo.oz", "res/hero/hero.oz",
    "res/enemy_group_1.oz", "res/enemy_group_2.oz", "res/enemy_group_3.oz", "res/enemy_group_4.oz",
    "res/boss1.oz", "res/boss2.oz", "res/boss3.oz", "res/boss4.oz", "res/boss5.oz",
    "res/level1_10/bgs.oz", "res/level11_20/bgs.oz", "res/level21_30/bgs.oz",
    "res/level31_40/bgs.oz", "res/level41_50/bgs.oz",
};

// "res/level1_10/bgs.oz" -> "level1_10_bgs"
std::string tagOf(const std::string& archive)
{
    // Drops the 4 characters of "res/" and the 3 of ".oz": of the 20 in "res/level1_10/bgs.oz",
    // the 13 of "level1_10/bgs" remain.
    std::string tag = archive.substr(4, archive.size() - 7);
    for (char& c : tag)
        if (c == '/')
            c = '_';
    return tag;
}

// The material's name ties an archive to its script: SetUpTestSuite() writes it and loaded() looks
// for it.
std::string materialOf(const std::string& archive)
{
    return "set_" + tagOf(archive);
}

// Every archive of the game in miniature: one material script each, named
// after the archive, in a game folder of its own.
class ResourceSetLoaderTest : public HeadlessTest {
protected:
    static void SetUpTestSuite()
    {
        headlessRoot();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        gBaseDir = makeScratchDir("ResourceSets-" + std::to_string(::getpid()));
        for (const std::string& archive : ALL_ARCHIVES) {
            std::filesystem::create_directories(std::filesystem::path(gBaseDir + archive).parent_path());
            std::string script = "material " + materialOf(archive) + "\n{\n technique\n {\n  pass\n  {\n  }\n }\n}\n";
            writeScrambledArchive(gBaseDir + archive, {{tagOf(archive) + ".material", script}});
        }
        // Names a driver that does not exist, so that no real sound device is opened. ALSOFT_CONF
        // has to be set before openAudioDevice() runs below.
        writeFileBytes(gBaseDir + "openal.conf", "[general]\ndrivers = none-here\n");
        ::setenv("ALSOFT_CONF", (gBaseDir + "openal.conf").c_str(), 1);
        // The group's locations are of this archive type, so the factory has to be registered
        // before the first load().
        Ogre::ArchiveManager::getSingleton().addArchiveFactory(OGRE_NEW ScrambledZipFactory());
        // A cache remembers even files it did not find, so one used with another base folder could
        // answer wrongly for this one.
        delete gResourceCache;
        gResourceCache = new CResourceCache();
        // The path has to be set before the new store is opened, or it would open another file.
        gProfilesPath = gBaseDir + "profiles.dat";
        delete gProfileStore;
        gProfileStore = new CProfileStore();
        gProfileStore->open();
        openAudioDevice();
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(gBaseDir); }

    // Sets the state load() chooses by. The profile's level matters only in the game phase, so the
    // other phases leave it at 1.
    void enterPhase(bool introDone, bool inMenu, bool inGame, int profileLevel = 1)
    {
        gIntroDone = introDone;
        gInMenu = inMenu;
        gInGame = inGame;
        gProfileStore->current.level = profileLevel;
    }

    // Gives the group's archives relative to gBaseDir, in the group's own order, so the
    // comparisons check order as well as content. Every location's name must begin with gBaseDir.
    static Paths locations()
    {
        Paths paths;
        for (const auto& location :
             Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(CURRENT_RESOURCES_GROUP))
            paths.push_back(location.archive->getName().substr(gBaseDir.size()));
        return paths;
    }

    // True once the archive's script was parsed into this group, which proves more than that the
    // location was added.
    static bool loaded(const std::string& archive)
    {
        return Ogre::MaterialManager::getSingleton().resourceExists(materialOf(archive),
                                                                    CURRENT_RESOURCES_GROUP);
    }

    static int filledEffectSlots()
    {
        int filled = 0;
        for (CSound* sound : gEffectTable)
            filled += sound != nullptr;
        return filled;
    }

    CResourceSetLoader loader;
};

} // namespace

TEST_F(ResourceSetLoaderTest, IntroAndMenuLoadTheirArchivesAndJingle)
{
    enterPhase(false, true, false);
    loader.load();
    // The intro has one archive and one effect, the jingle in slot 0.
    EXPECT_EQ(locations(), Paths{"res/intro.oz"});
    EXPECT_TRUE(loaded("res/intro.oz"));
    EXPECT_NE(gEffectTable[0], nullptr);
    EXPECT_EQ(filledEffectSlots(), 1);

    enterPhase(true, true, false);
    loader.load();
    EXPECT_EQ(locations(), (Paths{"res/mm.oz", "res/logo.oz"}));
    // The intro's material is gone, so the group was emptied before the menu's archives were
    // added.
    EXPECT_FALSE(loaded("res/intro.oz"));
    EXPECT_TRUE(loaded("res/mm.oz"));
    EXPECT_TRUE(loaded("res/logo.oz"));
    EXPECT_EQ(filledEffectSlots(), 1);
    EXPECT_FALSE(loader.downloadFailed);
}

// The active profile's level decides, not gLevel; a second level of one
// group builds the group again.
TEST_F(ResourceSetLoaderTest, LevelsLoadTheShipAndTheirLevelGroupsArchives)
{
    struct Case {
        int level;
        int group;
        Paths archives;
    };
    // Levels 10 and 11 lie on either side of a group's limit, 40 and 50 are the last of their
    // groups, and 21 and 22 share one.
    const Case cases[] = {
        {10, 1, {"res/hero/hero.oz", "res/enemy_group_1.oz", "res/boss1.oz", "res/level1_10/bgs.oz"}},
        {11, 2, {"res/hero/hero.oz", "res/enemy_group_1.oz", "res/boss2.oz", "res/level11_20/bgs.oz"}},
        {21, 3, {"res/hero/hero.oz", "res/enemy_group_1.oz", "res/enemy_group_2.oz", "res/boss2.oz",
                 "res/boss3.oz", "res/level21_30/bgs.oz"}},
        {22, 3, {"res/hero/hero.oz", "res/enemy_group_1.oz", "res/enemy_group_2.oz", "res/boss2.oz",
                 "res/boss3.oz", "res/level21_30/bgs.oz"}},
        {40, 4, {"res/hero/hero.oz", "res/enemy_group_1.oz", "res/enemy_group_2.oz",
                 "res/enemy_group_3.oz", "res/boss4.oz", "res/level31_40/bgs.oz"}},
        {50, 5, {"res/hero/hero.oz", "res/enemy_group_1.oz", "res/enemy_group_2.oz",
                 "res/enemy_group_3.oz", "res/enemy_group_4.oz", "res/boss2.oz", "res/boss5.oz",
                 "res/level41_50/bgs.oz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        enterPhase(true, false, true, c.level);
        // Level 1 would give group 1, so using gLevel by mistake would show from the second case
        // on. Group 0 belongs to no case, which shows that load() sets gLevelGroup itself.
        gLevel = 1;
        gLevelGroup = 0;
        loader.load();
        EXPECT_EQ(locations(), c.archives);
        for (const std::string& archive : c.archives)
            EXPECT_TRUE(loaded(archive)) << archive;
        EXPECT_EQ(gLevelGroup, c.group);
        EXPECT_EQ(filledEffectSlots(), 48);
    }
}

TEST_F(ResourceSetLoaderTest, ALevelOutsideEveryGroupFailsTheBuild)
{
    // 0 and 51 lie just outside the levels 1 to 50 that the groups cover.
    for (int level : {0, 51, -3}) {
        SCOPED_TRACE(level);
        enterPhase(true, false, true, level);
        // No level has group 7, so finding it again afterwards shows that the failed load left
        // gLevelGroup alone.
        gLevelGroup = 7;
        // load() does not clear this flag, so without the reset the second and third levels would
        // pass on the first one's failure.
        loader.downloadFailed = false;
        LogCapture log;
        loader.load();
        EXPECT_TRUE(loader.downloadFailed);
        // The ship's archive does not depend on the level, and it stays in the group after the
        // failure.
        EXPECT_EQ(locations(), Paths{"res/hero/hero.oz"});
        EXPECT_EQ(gLevelGroup, 7);
        EXPECT_TRUE(log.contains("belongs to no level group"));
    }
}

TEST_F(ResourceSetLoaderTest, WithoutAPhaseTheGroupIsEmpty)
{
    // Loads the menu first, so that the load without a phase has archives and an effect to remove.
    enterPhase(true, true, false);
    loader.load();
    // Set by hand to show that a load with nothing to do keeps an earlier failure.
    loader.downloadFailed = true;
    enterPhase(true, false, false);
    loader.load();
    EXPECT_TRUE(locations().empty());
    EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(CURRENT_RESOURCES_GROUP));
    EXPECT_EQ(filledEffectSlots(), 0);
    EXPECT_TRUE(loader.downloadFailed);
}
