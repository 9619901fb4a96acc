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

namespace {

// The real game from a private folder, up to its window.
struct IntroGame {
    std::string folder;
    ChildProcess zelqar;
    unsigned long window = 0;
};

void startTheGame(IntroGame& game, const std::string& name)
{
    game.folder = privateGameFolder(name);
    ASSERT_TRUE(game.zelqar.start({game.folder + "zelqar"}, game.folder, {{"ZELQAR_NO_DIALOG", "1"}}));
    game.window = waitForWindow("Zelqar", 30000);
    ASSERT_NE(game.window, 0u) << "no window titled Zelqar";
}

// Space on a screen that has been up long enough for a skip to count.
void skipOnceItCounts(unsigned long window)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // skipping counts after a second
    ASSERT_TRUE(holdKey(window, "space", 300));
}

} // namespace

TEST(IntroScreensInTheGame, SplashAndSavingScreenAreSkippedWithSpace)
{
    REQUIRE_DISPLAY();
    if (!fs::exists(gameDir() + "/res/intro.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    IntroGame game;
    ASSERT_NO_FATAL_FAILURE(startTheGame(game, "intro-game"));
    const unsigned long window = game.window;

    std::string splash = waitForSteadyPicture(window, "intro-splash", "", 30000);
    ASSERT_FALSE(splash.empty()) << "the splash did not appear";
    auto splashSeen = Clock::now();
    ASSERT_NO_FATAL_FAILURE(skipOnceItCounts(window));

    std::string saving = waitForSteadyPicture(window, "intro-saving", splash, 20000);
    ASSERT_FALSE(saving.empty()) << "the saving screen did not follow";
    // Unskipped, the saving screen could not stand before the splash's 5.5
    // seconds and two fades had passed.
    EXPECT_LT(Clock::now() - splashSeen, std::chrono::milliseconds(5500))
        << "Space ended the splash before its 5.5 seconds were up";
    ASSERT_NO_FATAL_FAILURE(skipOnceItCounts(window));

    // Black, then the title's resources; the game goes on to the menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string after = screenshotWindow(window, "intro-after");
    EXPECT_GT(difference(after, saving), 0.02) << "the saving screen has gone";

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(game.zelqar.waitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::ifstream log(game.folder + "Ogre.log");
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
    IntroGame game;
    ASSERT_NO_FATAL_FAILURE(startTheGame(game, "intro-spaces"));
    const unsigned long window = game.window;

    std::string splash = waitForSteadyPicture(window, "intro-spaces-splash", "", 30000);
    ASSERT_FALSE(splash.empty()) << "the splash did not appear";
    ASSERT_NO_FATAL_FAILURE(skipOnceItCounts(window));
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
    EXPECT_TRUE(game.zelqar.waitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::ifstream file(game.folder + "profiles.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 160u) << "one profile was created";
    EXPECT_EQ(std::string(bytes.data() + 1), "Zed");
}
