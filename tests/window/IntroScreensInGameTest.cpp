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
#include <iterator>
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

// A player who keeps pressing Space to get through the start-up screens
// presses it on after the last one has gone, through the black screen while
// the title loads; none of those presses is typing, and the name typed
// once the form is up is stored as typed.
TEST(IntroScreensInTheGame, SpacesPressedToSkipNeverReachTheNewProfileField)
{
    REQUIRE_DISPLAY();
    if (!fs::exists(gameDir() + "/res/intro.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    std::string game = privateGameFolder("intro-spaces");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    unsigned long window = waitForWindow("Zelqar", 30000);
    ASSERT_NE(window, 0u) << "no window titled Zelqar";

    std::string splash = waitForSteadyPicture(window, "intro-spaces-splash", "", 30000);
    ASSERT_FALSE(splash.empty()) << "the splash did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(holdKey(window, "space", 300));
    std::string saving = waitForSteadyPicture(window, "intro-spaces-saving", splash, 20000);
    ASSERT_FALSE(saving.empty()) << "the saving screen did not follow";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Space until the screen has gone black and lit again with the title.
    bool black = false, title = false;
    std::string shares;
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    while (!title && Clock::now() < deadline) {
        ASSERT_TRUE(holdKey(window, "space", 60));
        const double share = litShare(screenshotWindow(window, "intro-spaces-pressing"));
        shares += " " + std::to_string(share);
        black = black || share < 0.01;
        title = black && share >= 0.01;
    }
    ASSERT_TRUE(title) << "the title did not come after the black screen; lit shares:" << shares;
    std::string form = waitForSteadyPicture(window, "intro-spaces-new-profile", saving, 30000);
    ASSERT_FALSE(form.empty()) << "the new-profile form did not come";
    ASSERT_EQ(runProgram({"xdotool", "type", "--delay", "80", "Zed"}), 0);
    ASSERT_TRUE(holdKey(window, "Return", 300));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::ifstream file(game + "profiles.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 160u) << "one profile was created";
    EXPECT_EQ(std::string(bytes.data() + 1), "Zed");
}
