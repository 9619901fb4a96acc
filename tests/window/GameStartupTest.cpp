#include "tests/support/GameLog.h"
#include "tests/support/Patience.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TextSearch.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(GameStartup, OpensItsWindowKeepsItsFilesBesideItAndEndsWhenClosed)
{
    REQUIRE_DISPLAY();
    std::string game = privateGameFolder("startup-game");
    std::string elsewhere = makeScratchDir("startup-cwd");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, elsewhere, {{"ZELQAR_NO_DIALOG", "1"}}));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u) << "no window titled Zelqar";
    // Up and running its frames: the splash is on the screen.
    EXPECT_FALSE(GameLog(game + "Ogre.log").waitFor("Intro: the splash takes a skip").empty());
    screenshotWindow(window, "startup");

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode)) << "still running after its window closed";
    EXPECT_EQ(exitCode, 0);

    std::string log = readFile(game + "Ogre.log");
    EXPECT_NE(log.find("Installing plugin: GL RenderSystem"), std::string::npos);
    EXPECT_NE(log.find("Installing plugin: Octree Scene Manager"), std::string::npos);
    EXPECT_EQ(occurrences(log, "Plugin_CgProgramManager"), 1);
    EXPECT_EQ(occurrences(log, "WARNING - You don't have any gamepads/joypads/joysticks "
                               "attached to the computer"),
              1);
    EXPECT_TRUE(fs::exists(game + "profiles.dat"));
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written to the working folder";
}

// Two copies in one folder would each write the profile file whole from
// what they read at their start, and one log. A second copy says on its
// terminal that the folder is in use and ends before it writes anything
// there; once the first has been killed, the folder is free again.
TEST(GameStartup, ASecondCopyInTheFolderSaysItIsInUseAndEndsWithoutWritingThere)
{
    REQUIRE_DISPLAY();
    std::string game = privateGameFolder("startup-two-copies");
    ChildProcess first;
    ASSERT_TRUE(first.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    const std::string log = readFile(game + "Ogre.log");
    const std::string profiles = readFile(game + "profiles.dat");
    ASSERT_FALSE(log.empty());

    const std::string output = makeScratchDir("startup-second-copy");
    ChildProcess second;
    second.sendOutputTo(output + "stdout", output + "stderr");
    ASSERT_TRUE(second.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    int exitCode = -1;
    ASSERT_TRUE(second.waitForExit(PATIENCE_MS, &exitCode)) << "the second copy is running too";
    EXPECT_EQ(exitCode, 1);
    const std::string errors = readFile(output + "stderr");
    EXPECT_EQ(occurrences(errors, "another copy of the game is running in " + game), 1) << errors;
    EXPECT_EQ(readFile(game + "Ogre.log").compare(0, log.size(), log), 0) << "the first copy's log stands";
    EXPECT_EQ(readFile(game + "profiles.dat"), profiles);
    EXPECT_TRUE(windowExists(window));

    first.kill();
    ASSERT_TRUE(waitUntil([&] { return !windowExists(window); })) << "the killed copy's window stays";
    ChildProcess again;
    ASSERT_TRUE(again.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u) << "a killed copy leaves the folder locked";
    ASSERT_TRUE(closeLikeWindowManager(window));
    EXPECT_TRUE(again.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
}

// A lock file left in a user's own folder by a run of the game as root,
// root's and only readable for others: the lock needs no more than that, so
// the user's copy takes it and saves as ever (its log is in the folder),
// and says nothing of not saving.
TEST(GameStartup, ALockFileLeftByRootKeepsNoOtherUserFromSaving)
{
    REQUIRE_DISPLAY();
    if (geteuid() != 0)
        GTEST_SKIP() << "only root leaves a lock file that another user cannot write";
    const std::string game = privateGameFolder("startup-root-lock");
    const std::vector<std::string> asPlayer = asBoundUser({game + "zelqar"});
    if (asPlayer.empty())
        GTEST_SKIP() << "root cannot run the game as another user here (setpriv)";
    fs::permissions(game, fs::perms::all);
    writeFileBytes(game + "zelqar.lock", "");
    fs::permissions(game + "zelqar.lock", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::others_read);

    const std::string output = makeScratchDir("startup-root-lock-output");
    ChildProcess zelqar;
    zelqar.sendOutputTo(output + "stdout", output + "stderr");
    ASSERT_TRUE(zelqar.start(asPlayer, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    const unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    const std::string running = "Intro: the splash takes a skip";
    ASSERT_TRUE(waitUntil([&] {
        return readFile(game + "Ogre.log").find(running) != std::string::npos ||
               readFile(output + "stdout").find(running) != std::string::npos;
    }));
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(readFile(game + "Ogre.log").find(running), std::string::npos) << "its log is in its folder";
    EXPECT_TRUE(fs::exists(game + "profiles.dat"));
    EXPECT_EQ(readFile(output + "stderr").find("nothing will be saved"), std::string::npos)
        << readFile(output + "stderr");
}

TEST(GameStartup, AnEngineFailureIsLoggedAndEndsWithStatusOne)
{
    std::string game = privateGameFolder("startup-failure");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game,
                             {{"ZELQAR_NO_DIALOG", "1"}, {"ZELQAR_PLUGIN_DIR", game + "missing"}}));
    int exitCode = -1;
    ASSERT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(readFile(game + "Ogre.log").find("Engine error:"), std::string::npos);
}

// The common archive is read at start-up: one of its scripts whose data ends
// before its declared size ends the game, naming the archive and the script.
TEST(GameStartup, AScriptCutShortInItsArchiveEndsTheGameWithStatusOne)
{
    REQUIRE_DISPLAY();
    std::string game = privateGameFolder("startup-damaged-archive");
    fs::remove(game + "res");
    fs::create_directory(game + "res");
    for (const fs::directory_entry& entry : fs::directory_iterator(gameDir() + "/res"))
        fs::create_symlink(entry.path(), game + "res/" + entry.path().filename().string());
    fs::remove(game + "res/a.oz");
    std::string zip = readFileBytes(gameDir() + "/res/a.oz");
    writeScrambledFile(game + "res/a.oz", zip); // back to a plain zip
    zip = readFileBytes(game + "res/a.oz");
    DeclaredSizes sizes = declaredSizes(zip, "awards.material");
    setDeclaredSizes(zip, "awards.material", sizes.packed, sizes.unpacked + 1000);
    writeScrambledFile(game + "res/a.oz", zip);

    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    int exitCode = -1;
    ASSERT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode)) << "still running long after";
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(readFile(game + "Ogre.log")
                  .find(game + "res/a.oz - error whilst reading awards.material: Corrupted archive."),
              std::string::npos);
}
