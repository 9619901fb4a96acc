// The start-up screens of the real game under Xvfb: the splash, then the
// saving screen, each skipped with Space once it has been up a second.

#include "tests/support/Pictures.h"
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

using Clock = std::chrono::steady_clock;

TEST(IntroScreensInTheGame, SplashAndSavingScreenAreSkippedWithSpace)
{
    REQUIRE_DISPLAY();
    if (!fs::exists(gameDir() + "/res/intro.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    std::string game = privateGameFolder("intro-game");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    unsigned long window = waitForWindow("Zelqar", 30000);
    ASSERT_NE(window, 0u) << "no window titled Zelqar";

    std::string splash = waitForSteadyPicture(window, "intro-splash", "", 30000);
    ASSERT_FALSE(splash.empty()) << "the splash did not appear";
    auto splashSeen = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // skipping counts after a second
    ASSERT_TRUE(holdKey(window, "space", 300));

    std::string saving = waitForSteadyPicture(window, "intro-saving", splash, 20000);
    ASSERT_FALSE(saving.empty()) << "the saving screen did not follow";
    // Unskipped, the saving screen could not stand before the splash's 5.5
    // seconds and two fades had passed.
    EXPECT_LT(Clock::now() - splashSeen, std::chrono::milliseconds(5500))
        << "Space ended the splash before its 5.5 seconds were up";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(holdKey(window, "space", 300));

    // Black, then the title's resources; the game goes on to the menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string after = screenshotWindow(window, "intro-after");
    EXPECT_GT(difference(after, saving), 0.02) << "the saving screen has gone";

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::ifstream log(game + "Ogre.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("res/mm.oz"), std::string::npos) << "the title menu's resources were loaded";
}
