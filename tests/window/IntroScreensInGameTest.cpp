// The start-up screens of the real game under Xvfb: the splash, then the
// saving screen, each skipped with Space once it has been up a second.

#include "tests/support/GameLog.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace TestSupport;
namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

namespace {

// The real game from a private folder, up to its window.
struct IntroGame {
    std::string folder;
    ChildProcess zelqar;
    unsigned long window = 0;
    GameLog log{""};
};

void startTheGame(IntroGame& game, const std::string& name)
{
    game.folder = privateGameFolder(name);
    game.log = GameLog(game.folder + "Ogre.log");
    ASSERT_TRUE(game.zelqar.start({game.folder + "zelqar"}, game.folder, {{"ZELQAR_NO_DIALOG", "1"}}));
    game.window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(game.window, 0u) << "no window titled Zelqar";
}

// A screen counts a skip only once it has been up a second by its own
// clock, which the game's log tells.
void waitUntilItTakesASkip(IntroGame& game, const std::string& screen)
{
    ASSERT_FALSE(game.log.waitFor("Intro: the " + screen + " takes a skip").empty())
        << "the " << screen << " did not come";
}

// Space on a screen that has been up long enough for a skip to count.
void skipOnceItCounts(IntroGame& game, const std::string& screen)
{
    ASSERT_NO_FATAL_FAILURE(waitUntilItTakesASkip(game, screen));
    ASSERT_TRUE(holdKey(game.window, "space", 300));
}

// The line with which a screen ended: skipped, or when its time was up.
void expectSkipped(IntroGame& game, const std::string& screen)
{
    const std::string end = game.log.waitFor("Intro: the " + screen + " ends");
    EXPECT_NE(end.find(", skipped"), std::string::npos) << "Space did not end the " << screen << ": " << end;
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

    ASSERT_NO_FATAL_FAILURE(waitUntilItTakesASkip(game, "splash"));
    std::string splash = screenshotWindow(window, "intro-splash");
    ASSERT_GT(litShare(splash), 0.01) << "the splash did not appear";
    ASSERT_TRUE(holdKey(window, "space", 300));
    // Unskipped, the splash stands for its 330 ticks.
    expectSkipped(game, "splash");

    ASSERT_NO_FATAL_FAILURE(waitUntilItTakesASkip(game, "saving screen"));
    std::string saving = screenshotWindow(window, "intro-saving");
    ASSERT_GT(difference(saving, splash), 0.02) << "the saving screen did not follow";
    ASSERT_TRUE(holdKey(window, "space", 300));
    expectSkipped(game, "saving screen");

    // Black, then the title's resources; the game goes on to the menu.
    EXPECT_FALSE(game.log.waitFor("res/mm.oz").empty()) << "the title menu's resources were loaded";
    std::string after = screenshotWindow(window, "intro-after");
    EXPECT_GT(difference(after, saving), 0.02) << "the saving screen has gone";

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(game.zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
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

    ASSERT_NO_FATAL_FAILURE(skipOnceItCounts(game, "splash"));
    ASSERT_NO_FATAL_FAILURE(waitUntilItTakesASkip(game, "saving screen"));
    std::string saving = screenshotWindow(window, "intro-spaces-saving");
    // Space until the screen has gone black and lit again with the title.
    bool black = false, title = false;
    std::string shares;
    const auto deadline = Clock::now() + std::chrono::milliseconds(PATIENCE_MS);
    while (!title && Clock::now() < deadline) {
        ASSERT_TRUE(holdKey(window, "space", 60));
        const double share = litShare(screenshotWindow(window, "intro-spaces-pressing"));
        shares += " " + std::to_string(share);
        black = black || share < 0.01;
        title = black && share >= 0.01;
    }
    ASSERT_TRUE(title) << "the title did not come after the black screen; lit shares:" << shares;
    std::string form = waitForSteadyPicture(window, "intro-spaces-new-profile", saving, PATIENCE_MS);
    ASSERT_FALSE(form.empty()) << "the new-profile form did not come";
    ASSERT_EQ(runProgram({"xdotool", "type", "--delay", "80", "Zed"}), 0);
    ASSERT_TRUE(holdKey(window, "Return", 300));
    const std::string profiles = game.folder + "profiles.dat";
    waitUntil([&] { return fs::exists(profiles) && fs::file_size(profiles) > 0; });

    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(game.zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::ifstream file(game.folder + "profiles.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 160u) << "one profile was created";
    EXPECT_EQ(std::string(bytes.data() + 1), "Zed");
}
