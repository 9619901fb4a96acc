// The generated archives: their members, meshes, materials and overlay,
// read back through OGRE's own zip reader after undoing the scrambling.

#include "tests/support/HeadlessOgre.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/PlainArchives.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"

#include <OgreArchiveManager.h>
#include <OgreEdgeListBuilder.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeleton.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

using namespace TestSupport;

namespace {

// Loads every unscrambled archive into a group of its own, "Archive<n>".
class GameArchivesTest : public HeadlessTest {
protected:
    // The game's archives define what the world's stand-ins stand in for.
    void SetUp() override
    {
        // The calls after this go through OGRE singletons such as the mesh manager, so the base
        // fixture's set-up has to run before them.
        HeadlessTest::SetUp();
        // A skip raised in SetUp returns from it at once and keeps the test body from running, so
        // in a shared process no archive is unscrambled and zips stays empty.
        if (!runsInOwnProcess())
            GTEST_SKIP() << "ran alone in a process of its own";
        // Material scripts name textures; without a render system the
        // engine's stand-in manager keeps them as names.
        if (!Ogre::TextureManager::getSingletonPtr())
            new Ogre::DefaultTextureManager();
        // OGRE widens a loaded mesh's bounds by a padding factor. The mesh test checks exact
        // positions, such as the missile's least z of 0 within 0.0001, so the padding has to be
        // off before the first mesh loads.
        Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The running test's name goes into the scratch name, so two tests of this fixture do not
        // unscramble into the same place.
        zips = unscrambleGameArchives(std::string("game-archives-") + test->name());
    }

    // The number is the archive's index in zips, which follows the order of gameArchives(): the
    // first archive's group is "Archive0". archiveHolding returns the same index, so its result
    // can be passed straight in here.
    std::string groupOf(size_t archive) const { return "Archive" + std::to_string(archive); }

    // This registers the archives without reading their scripts. initialiseAllGroups has to follow
    // before any material or overlay exists, and the step between them gives a test room to start
    // its log capture.
    void addAllGroups()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (size_t i = 0; i < zips.size(); ++i) {
            // With true the group joins OGRE's global pool, where resource names are shared
            // between groups, so a name must not occur in two archives. The false on the location
            // below means that no subfolders are searched, which suits flat zips.
            groups.createResourceGroup(groupOf(i), true);
            groups.addResourceLocation(zips[i], "Zip", groupOf(i), false);
        }
    }

    // Initialising a group makes OGRE parse the scripts in it, so parse errors reach the log
    // during this loop and a capture must already be running.
    void initialiseAllGroups()
    {
        for (size_t i = 0; i < zips.size(); ++i)
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(groupOf(i));
    }

    // Finds the archive by the expected member table, not by looking into the zips. An unknown
    // member gives the table's size, one past the last index, which callers must check before they
    // build a group name from it.
    size_t archiveHolding(const std::string& member) const
    {
        const auto& table = gameArchives();
        for (size_t i = 0; i < table.size(); ++i)
            for (const std::string& m : table[i].members)
                if (m == member)
                    return i;
        return table.size();
    }

    // Paths of the unscrambled zips. Index i here and index i in gameArchives() mean the same
    // archive.
    std::vector<std::string> zips;
};

// A file that cannot be opened reads as an empty string, so a missing counterpart shows up as a
// difference from any file that has content.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(GameArchivesTest, EveryArchiveIsAFlatZipOfExactlyItsMembers)
{
    // Collects members across all the archives, so that one name in two of them is noticed even
    // when each archive is right by itself.
    std::set<std::string> seen;
    for (size_t i = 0; i < zips.size(); ++i) {
        const ArchiveContents& expected = gameArchives()[i];
        SCOPED_TRACE(expected.path);
        Ogre::Archive* zip = Ogre::ArchiveManager::getSingleton().load(zips[i], "Zip", true);
        // The first flag asks for a recursive listing, the second for folders instead of files.
        // Members inside a folder would therefore still be listed here, and the folders themselves
        // are asked for further down.
        Ogre::StringVectorPtr all = zip->list(true, false);
        std::set<std::string> listed(all->begin(), all->end());
        EXPECT_EQ(listed, std::set<std::string>(expected.members.begin(), expected.members.end()));
        // The set above swallows repeated names: a zip listing a, a, b equals the expected {a, b}
        // as a set, and only the count of 3 against 2 gives it away.
        EXPECT_EQ(all->size(), expected.members.size()) << "no doubles";
        EXPECT_TRUE(zip->list(true, true)->empty()) << "no folders";
        // insert reports false in its second value when the name is already there, from this
        // archive or an earlier one.
        for (const std::string& m : expected.members)
            EXPECT_TRUE(seen.insert(m).second) << m << " is in two archives";
        Ogre::ArchiveManager::getSingleton().unload(zip);
    }
    // Adding or dropping a member in the table changes this total, so the number has to be changed
    // along with it.
    EXPECT_EQ(seen.size(), 182u);
}

TEST_F(GameArchivesTest, MeshesHaveTheProportionsTheGameRelies)
{
    addAllGroups();
    initialiseAllGroups();
    struct Expect {
        const char* mesh;
        bool castsShadows;
        const char* skeleton;
        const char* animation;
    };
    // castsShadows turns on the vertex limit and edge list checks. An empty skeleton name means
    // that the mesh is not checked for a skeleton or animation.
    const Expect meshes[] = {
        {"bg11.mesh", false, "", ""}, {"barrier.mesh", true, "", ""}, {"piece.mesh", true, "", ""},
        {"achievement_shield.mesh", false, "", ""}, {"logo.mesh", true, "", ""},
        {"hero.mesh", true, "", ""}, {"missile.mesh", true, "", ""}, {"shield.mesh", true, "", ""},
        {"enemy1.mesh", true, "", ""}, {"shield_enemy.mesh", true, "", ""},
        {"shield_enemy2.mesh", true, "", ""}, {"enemy7.mesh", true, "enemy7.skeleton", "wingsdown"},
        {"enemy8.mesh", true, "", ""}, {"enemy9.mesh", true, "", ""},
        {"enemy9_rotating_gun.mesh", true, "", ""}, {"boss1.mesh", true, "", ""},
        {"missile_tubes.mesh", true, "", ""}, {"boss2.mesh", true, "", ""},
        {"weapon_combo.mesh", true, "", ""}, {"engine.mesh", true, "", ""},
        {"boss3.mesh", true, "", ""}, {"rotational_engine.mesh", true, "", ""},
        {"boss4.mesh", true, "", ""}, {"rotating_gun.mesh", true, "", ""},
        {"head.mesh", true, "head.skeleton", "scream"}, {"legs.mesh", true, "legs.skeleton", "walkleft"}};
    // Keeps each mesh's bounds for the comparisons after the loop. Looking up a name that is not
    // in the table would quietly add a null box, so the names used below have to match the
    // table's.
    std::map<std::string, Ogre::AxisAlignedBox> box;
    for (const Expect& e : meshes) {
        SCOPED_TRACE(e.mesh);
        const size_t archive = archiveHolding(e.mesh);
        // archiveHolding returns an index past the end for a mesh no archive lists, and this stops
        // the test before that index becomes a group name.
        ASSERT_LT(archive, zips.size());
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(e.mesh, groupOf(archive));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->getNumSubMeshes(), 1u);
        // This reads the submesh's own vertex data. A mesh that kept its vertices in the shared
        // data would have a null pointer here.
        const Ogre::VertexDeclaration* decl = mesh->getSubMesh(0)->vertexData->vertexDeclaration;
        EXPECT_NE(decl->findElementBySemantic(Ogre::VES_NORMAL), nullptr);
        EXPECT_NE(decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0), nullptr);
        // One set of texture coordinates is required and a second one is refused.
        EXPECT_EQ(decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 1), nullptr);
        box[e.mesh] = mesh->getBounds();
        const Ogre::Vector3 size = mesh->getBounds().getSize(), centre = mesh->getBounds().getCenter();
        const std::string name = e.mesh;
        if (name == "missile.mesh") {
            EXPECT_NEAR(mesh->getBounds().getMinimum().z, 0, 1e-4) << "origin at the nose tip";
        } else if (name != "rotating_gun.mesh") {
            // The tolerance grows with the mesh: one whose diagonal is 100 may have its centre up
            // to 0.1 from the origin. The missile and the rotating gun are left out because their
            // origins are deliberately off centre.
            EXPECT_LT(centre.length(), 1e-3f * size.length()) << "centred";
        }
        // A body leaves out what its parts enclose, so its edges need not
        // all pair up: it is closed to the eye (MeshGallery's
        // EveryBodyIsClosedToEveryView), and the floor shadows are flattened
        // copies, which need no closed edge list.
        if (e.castsShadows) {
            // 16-bit indices reach 65536 vertices. The largest count allowed here, 32767, doubles
            // to 65534 and still fits.
            EXPECT_LT(mesh->getSubMesh(0)->vertexData->vertexCount, 32768u)
                << "shadow volumes double the vertices under 16-bit indices";
            mesh->buildEdgeList();
            ASSERT_NE(mesh->getEdgeList(0), nullptr);
        }
        // Tests the name's first character, which is the terminator for an empty name.
        if (*e.skeleton) {
            EXPECT_EQ(mesh->getSkeletonName(), e.skeleton);
            ASSERT_TRUE(mesh->getSkeleton());
            EXPECT_TRUE(mesh->getSkeleton()->hasAnimation(e.animation));
            EXPECT_GT(mesh->getSkeleton()->getAnimation(e.animation)->getLength(), 0.5f);
        }
    }
    const Ogre::Vector3 floor = box["bg11.mesh"].getSize();
    EXPECT_NEAR(floor.x / floor.z, 4.0 / 3.0, 1e-5);
    EXPECT_EQ(floor.y, 0);
    const Ogre::Vector3 wall = box["barrier.mesh"].getSize();
    // The wall's length along z is twelve times its width along x.
    EXPECT_NEAR(wall.z / wall.x, 12, 1e-4);
    EXPECT_NEAR(box["achievement_shield.mesh"].getSize().x, 4.0 / 3.0, 1e-4);
    EXPECT_NEAR(box["logo.mesh"].getSize().x, 800, 40);
    const Ogre::Vector3 enemy = box["enemy1.mesh"].getSize();
    // Only ratios are checked: an enemy 50 wide must be less than 40 deep and, by the next line,
    // at most 30 high.
    EXPECT_LT(enemy.z, 0.8f * enemy.x);
    EXPECT_LE(enemy.y, 0.6f * enemy.x);
    const Ogre::AxisAlignedBox disc = box["enemy9.mesh"];
    // The height is measured with the disc scaled to a width of 50. A mesh 100 wide may thus rise
    // to 24, since 24 * 50 / 100 is 12.
    EXPECT_LE(disc.getMaximum().y * 50 / disc.getSize().x, 12.0f) << "turret sits 12 above";
    EXPECT_NEAR(disc.getSize().x, disc.getSize().z, 1e-3f);
    const Ogre::Vector3 tubes = box["missile_tubes.mesh"].getSize();
    EXPECT_GT(tubes.x, tubes.z);
    const Ogre::AxisAlignedBox gun = box["rotating_gun.mesh"];
    // Here the gun is scaled to a width of 75. A mesh 1 wide has to reach beyond z -1.6, because
    // -1.6 * 75 is -120.
    EXPECT_LT(gun.getMinimum().z * 75 / gun.getSize().x, -120) << "barrels reach toward 140";
}

TEST_F(GameArchivesTest, MaterialScriptsParseAndFindTheirTexturesBeside)
{
    addAllGroups();
    // The capture starts after the groups are added and before they are initialised, so the lines
    // checked are those of the script parsing.
    LogCapture log;
    initialiseAllGroups();
    for (const std::string& line : log.lines()) {
        // The search minds upper and lower case, hence one check for each spelling.
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
    size_t materials = 0;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (size_t i = 0; i < zips.size(); ++i) {
        // The iterator runs over the materials of all groups, OGRE's built-in ones included.
        // Keeping those of group i counts each archive's materials once and leaves the built-in
        // ones out of the total.
        for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator()) {
            Ogre::MaterialPtr m = Ogre::static_pointer_cast<Ogre::Material>(entry.second);
            if (m->getGroup() != groupOf(i))
                continue;
            SCOPED_TRACE(m->getName());
            ++materials;
            ASSERT_EQ(m->getNumTechniques(), 1u);
            ASSERT_EQ(m->getTechnique(0)->getNumPasses(), 1u);
            Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
            // The materials have to draw with fixed-function state alone, in a single pass of a
            // single technique.
            EXPECT_FALSE(pass->hasVertexProgram() || pass->hasFragmentProgram());
            ASSERT_GE(pass->getNumTextureUnitStates(), 1u);
            const std::string texture = pass->getTextureUnitState(0)->getTextureName();
            // The texture is looked for in the material's own group, so a texture that lies in
            // another archive fails.
            EXPECT_TRUE(groups.resourceExists(groupOf(i), texture)) << texture;
        }
    }
    EXPECT_EQ(materials, 132u);
}

TEST_F(GameArchivesTest, FadeOverlayIsAHiddenFullWindowBlackPanel)
{
    // Overlay scripts are only read while the overlay system exists.
    std::unique_ptr<Ogre::OverlaySystem> overlays;
    // The overlay manager is a singleton, so a system is made only when none exists yet. The
    // pointer keeps it alive to the end of the test, while fade and panel are in use.
    if (!Ogre::OverlayManager::getSingletonPtr())
        overlays = std::make_unique<Ogre::OverlaySystem>();
    addAllGroups();
    LogCapture log;
    initialiseAllGroups();
    // Each log line that names the script must be the one announcing its parsing. An error line
    // naming it would raise the first count alone.
    EXPECT_EQ(log.count("fade.overlay"), log.count("Parsing script fade.overlay"));
    Ogre::Overlay* fade = Ogre::OverlayManager::getSingleton().getByName("overlay_fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(fade->isVisible());
    EXPECT_EQ(fade->getZOrder(), 500);
    ASSERT_EQ(fade->get2DElements().size(), 1u);
    Ogre::OverlayContainer* panel = fade->get2DElements().front();
    EXPECT_EQ(panel->getMaterialName(), "black");
    // In OGRE's relative metrics a width and height of 1 span the whole window.
    EXPECT_EQ(panel->getWidth(), 1);
    EXPECT_EQ(panel->getHeight(), 1);
}

TEST(GameArchiveGenerator, TwoRunsWriteIdenticalBytes)
{
    const std::string generator = gameDir() + "/../tools/assets/zelqar_assets";
    const std::string data = testSourceDir() + "/../data/assets";
    const std::string first = makeScratchDir("generator-run-1"), second = makeScratchDir("generator-run-2");
    ChildProcess a, b;
    ASSERT_TRUE(a.start({generator, data, first}, first));
    // Both runs are started before either is waited for, so they work side by side, each on its
    // own folder.
    ASSERT_TRUE(b.start({generator, data, second}, second));
    // The codes start at -1 so that one which was never filled in cannot pass for success.
    int codeA = -1, codeB = -1;
    ASSERT_TRUE(a.waitForExit(280000, &codeA));
    ASSERT_TRUE(b.waitForExit(280000, &codeB));
    ASSERT_EQ(codeA, 0);
    ASSERT_EQ(codeB, 0);
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file())
            continue;
        // The path below the first folder names the same file in the second run's folder and in
        // the game's res folder.
        const std::string relative = std::filesystem::relative(entry.path(), first).string();
        SCOPED_TRACE(relative);
        const std::string bytes = fileBytes(entry.path().string());
        EXPECT_EQ(bytes, fileBytes(second + relative));
        EXPECT_EQ(bytes, fileBytes(gameDir() + "/res/" + relative)) << "the build ships the same";
        ++files;
    }
    // Together with the comparisons, the count makes sure that the run wrote one file for each
    // archive in the table.
    EXPECT_EQ(files, gameArchives().size());
}
