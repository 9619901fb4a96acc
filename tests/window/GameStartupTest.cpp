#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(GameStartup, OpensItsWindowKeepsItsFilesBesideItAndEndsWhenClosed)
{
    REQUIRE_DISPLAY();
    std::string game = privateGameFolder("startup-game");
    std::string elsewhere = makeScratchDir("startup-cwd");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, elsewhere, {{"ZELQAR_NO_DIALOG", "1"}}));
    unsigned long window = waitForWindow("Zelqar", 30000);
    ASSERT_NE(window, 0u) << "no window titled Zelqar";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    screenshotWindow(window, "startup");

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(2000, &exitCode)) << "still running 2 s after its window closed";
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

TEST(GameStartup, AnEngineFailureIsLoggedAndEndsWithStatusOne)
{
    std::string game = privateGameFolder("startup-failure");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game,
                             {{"ZELQAR_NO_DIALOG", "1"}, {"ZELQAR_PLUGIN_DIR", game + "missing"}}));
    int exitCode = -1;
    ASSERT_TRUE(zelqar.waitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(readFile(game + "Ogre.log").find("Engine error:"), std::string::npos);
}
