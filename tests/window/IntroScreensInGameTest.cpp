// The start-up screens of the real game under Xvfb: the splash, then the
// saving screen, each skipped with Space once it has been up a second.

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

using Clock = std::chrono::steady_clock;

// A number ImageMagick works out for a picture, e.g. its mean brightness.
double imageValue(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("info:");
    std::string output;
    if (runProgram(argv, &output) != 0)
        return -1;
    return std::atof(output.c_str());
}

// Share of the pixels that are clearly lit.
double litShare(const std::string& png)
{
    return imageValue({png, "-colorspace", "Gray", "-threshold", "15%", "-format", "%[fx:mean]"});
}

// Mean difference of two pictures, 0 for equal ones.
double difference(const std::string& a, const std::string& b)
{
    return imageValue({a, b, "-compose", "difference", "-composite", "-colorspace", "Gray", "-format",
                       "%[fx:mean]"});
}

// Screenshots until one is lit and has stopped changing (its fade-in is
// over); returns its path, empty after `timeoutMs`.
std::string waitForSteadyPicture(unsigned long window, const std::string& name, const std::string& unlike,
                                 int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last;
    while (Clock::now() < deadline) {
        std::string shot = screenshotWindow(window, name + "-probe");
        bool lit = !shot.empty() && litShare(shot) > 0.01;
        bool new_ = unlike.empty() || difference(shot, unlike) > 0.02;
        if (lit && new_ && !last.empty() && difference(shot, last) < 0.002) {
            std::string path = testOutputPath(name + ".png");
            fs::copy_file(shot, path, fs::copy_options::overwrite_existing);
            fs::remove(shot);
            fs::remove(last);
            return path;
        }
        if (lit && new_) {
            last = testOutputPath(name + "-previous.png");
            fs::copy_file(shot, last, fs::copy_options::overwrite_existing);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return "";
}

} // namespace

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
