// Every resource set the game loads, from the built game folder, through the
// "OZ" archive type and the resource-set loader as the game runs them: each
// phase and each level group finds every mesh, material and texture its
// archives name and every sound effect it loads, and the log reports
// nothing missing.

#include "app/Application.h"
#include "app/StateFlags.h"
#include "audio/AudioDevice.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/PictureOnlyTextures.h"
#include "tests/support/PlainArchives.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <OgreArchiveManager.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreOverlayManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>

using namespace TestSupport;

namespace {

// Each row is one run of the test: the three flags and the level are copied into the game's
// globals before the loader runs. The name becomes the suffix of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct Phase {
    const char* name;
    bool introDone, inMenu, inGame;
    int profileLevel;
};

// The five play rows share the same flags and differ only in the level, 1, 11, 21, 31 and 41, so
// the level alone tells their sets apart.
const Phase PHASES[] = {
    {"Intro", false, true, false, 1},       {"Menu", true, true, false, 1},
    {"LevelGroup1", true, false, true, 1},  {"LevelGroup2", true, false, true, 11},
    {"LevelGroup3", true, false, true, 21}, {"LevelGroup4", true, false, true, 31},
    {"LevelGroup5", true, false, true, 41},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Phase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Phase& phase, std::ostream* out)
{
    *out << phase.name;
}

// What the engine says when a resource cannot be found or read.
bool reportsMissing(const std::string& line)
{
    // The search is case-sensitive, so "Error" does not cover "error whilst" and both are listed.
    for (const char* text : {"Cannot locate", "does not exist", "Unable to open file", "Error",
                             "not found", "error whilst"})
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Matches on the whole path, so it finds only locations added as the base folder, "res/" and the
// archive's own path. Anything else gives null, which the caller has to check.
const ArchiveContents* contentsOf(const std::string& archivePath)
{
    const std::string resDir = gBaseDir + "res/";
    for (const ArchiveContents& archive : gameArchives())
        if (resDir + archive.path == archivePath)
            return &archive;
    return nullptr;
}

// A copy of the names at the time of the call; materials created afterwards are not in it.
std::set<std::string> materialNames()
{
    std::set<std::string> names;
    for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator())
        names.insert(entry.second->getName());
    return names;
}

// The suite's set-up builds the engine, folder and audio state once, and the phases run in that
// process share it. Both static functions do their work only when the process runs alone, and
// SetUp skips the test otherwise.
class GameFolderTest : public HeadlessTest {
protected:
    // The start-up part of the game that comes before the first set.
    static void SetUpTestSuite()
    {
        if (!runningAlone())
            return;
        headlessRoot();
        // The manager registers itself as Ogre's singleton when constructed, so the pointer is not
        // kept here.
        if (!Ogre::TextureManager::getSingletonPtr())
            new PictureOnlyTextureManager();
        Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
        // A game folder of its own over the built data: what the game
        // writes beside itself (profiles, the installation id) stays here.
        gBaseDir = makeScratchDir("GameResourceSets-" + std::to_string(::getpid()));
        // The names are joined to gBaseDir without a separator, so that path must end in a slash.
        // Only the two data folders are links; files created beside them land in the scratch
        // folder.
        for (const char* data : {"res", "res_hud"})
            std::filesystem::create_directory_symlink(gameDir() + "/" + data, gBaseDir + data);
        gProfilesPath = gBaseDir + "profiles.dat";
        delete gProfileStore;
        gProfileStore = new CProfileStore();
        gProfileStore->open();
        delete gResourceCache;
        gResourceCache = new CResourceCache();
        // An output that plays to nowhere: sounds get real streams, so a
        // sound file that is missing or does not decode shows.
        std::string settings = gBaseDir + "openal.conf";
        // OpenAL Soft reads its settings file when it starts up, so the file and the variable must
        // be in place before the device is opened.
        writeFileBytes(settings, "[general]\ndrivers = null\n");
        ::setenv("ALSOFT_CONF", settings.c_str(), 1);
        openAudioDevice();
        // Ogre looks up an archive type by name when a location is added, so the factory has to be
        // registered before the first "OZ" location.
        Ogre::ArchiveManager::getSingleton().addArchiveFactory(OGRE_NEW ScrambledZipFactory());

        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("Common", true);
        groups.addResourceLocation(gBaseDir + "res_hud", "FileSystem", "Common", false);
        groups.addResourceLocation(gBaseDir + "res/common.oz", "OZ", "Common", false);
        groups.addResourceLocation(gBaseDir + "res/a.oz", "OZ", "Common", false);
    }

    static void TearDownTestSuite()
    {
        // Removing the tree deletes the links themselves and does not follow them, so the built
        // data stays. The guard matches the one in the set-up: without it, this could delete a
        // base folder that the set-up never made.
        if (runningAlone())
            std::filesystem::remove_all(gBaseDir);
    }

    // The game's own archives and sound settings, over no world of stand-ins.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        if (!runsInOwnProcess())
            GTEST_SKIP() << "ran alone in a process of its own";
    }
};

// GameFolderTest already brings in testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class GameResourceSetsTest : public GameFolderTest, public ::testing::WithParamInterface<Phase> {
};

} // namespace

TEST_P(GameResourceSetsTest, FindsEveryResourceItsArchivesName)
{
    // The cast gives null both for no manager and for one of another type, so either ends the test
    // before anything loads.
    ASSERT_TRUE(dynamic_cast<PictureOnlyTextureManager*>(Ogre::TextureManager::getSingletonPtr()))
        << "needs a process of its own, as ctest gives it";
    const Phase& phase = GetParam();
    // The loader is given no arguments, so the phase has to be in these globals before load() is
    // called.
    gIntroDone = phase.introDone;
    gInMenu = phase.inMenu;
    gInGame = phase.inGame;
    gProfileStore->current.level = phase.profileLevel;

    // Starts before the load and lives to the end, so the last check also sees what the mesh and
    // material loads below log.
    LogCapture log;
    CResourceSetLoader loader;
    loader.load();

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const auto& locations = groups.getResourceLocationList(CURRENT_RESOURCES_GROUP);
    // With no locations the loop below would check nothing and still pass.
    ASSERT_FALSE(locations.empty());
    std::vector<std::string> meshes;
    for (const auto& location : locations) {
        const ArchiveContents* archive = contentsOf(location.archive->getName());
        ASSERT_NE(archive, nullptr) << location.archive->getName();
        for (const std::string& member : archive->members) {
            EXPECT_TRUE(groups.resourceExists(CURRENT_RESOURCES_GROUP, member)) << member;
            // Ogre's endsWith ignores case by default, so a name ending in ".MESH" is collected
            // too.
            if (Ogre::StringUtil::endsWith(member, ".mesh"))
                meshes.push_back(member);
        }
    }

    // Taken before the meshes load, so a material that first appears during those loads does not
    // count as found.
    std::set<std::string> materials = materialNames();
    for (const std::string& name : meshes) {
        SCOPED_TRACE(name);
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(name, CURRENT_RESOURCES_GROUP);
        for (const Ogre::SubMesh* sub : mesh->getSubMeshes())
            EXPECT_TRUE(materials.count(sub->getMaterialName())) << sub->getMaterialName();
    }

    int ownMaterials = 0;
    for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator()) {
        Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(entry.second);
        const std::string& group = material->getGroup();
        // Materials of other groups, such as the engine's own defaults, are passed over.
        if (group != CURRENT_RESOURCES_GROUP && group != "Common")
            continue;
        SCOPED_TRACE(material->getName());
        // Adds 1 for a material of the loaded set and 0 for one from "Common", so shared materials
        // cannot satisfy the count check below.
        ownMaterials += group == CURRENT_RESOURCES_GROUP;
        material->load();
        // An animated texture unit has several frames and each is looked up; a unit without a
        // texture has none. The lookup uses the material's own group, so a "Common" material must
        // find its textures in "Common".
        for (const Ogre::Technique* technique : material->getTechniques())
            for (const Ogre::Pass* pass : technique->getPasses())
                for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                    for (unsigned frame = 0; frame < unit->getNumFrames(); ++frame)
                        EXPECT_TRUE(groups.resourceExists(group, unit->getFrameTextureName(frame)))
                            << unit->getFrameTextureName(frame);
    }
    EXPECT_GT(ownMaterials, 0);
    // getByName returns null for an unknown overlay and does not create one.
    EXPECT_NE(Ogre::OverlayManager::getSingleton().getByName("overlay_fade"), nullptr);

    // A sound with a stream takes its volume; one without stays at 0.
    int effects = 0;
    // Empty slots are allowed here; the exact count after the loop catches an effect that was not
    // loaded.
    for (int i = 0; i < EFFECT_SLOTS; ++i) {
        if (!gEffectTable[i])
            continue;
        ++effects;
        // This tells a sound with a stream from one without only while gEffectsVolume is not 0.
        EXPECT_EQ(gEffectTable[i]->getVolume(), gEffectsVolume) << "effect " << i;
    }
    // The count is exact: 48 for the five play rows, 1 for Intro and Menu. Adding or removing a
    // loaded effect means changing it here.
    EXPECT_EQ(effects, phase.inGame ? 48 : 1);

    for (const std::string& line : log.lines())
        EXPECT_FALSE(reportsMissing(line)) << line;
}

// The generator turns the row's name into the last part of the test's name, as in
// FindsEveryResourceItsArchivesName/Menu, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(EveryPhase, GameResourceSetsTest, ::testing::ValuesIn(PHASES),
                         [](const ::testing::TestParamInfo<Phase>& info) { return info.param.name; });
