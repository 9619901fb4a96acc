// The title's name field in the real game under Xvfb, as a new player
// meets it: Space hammered from the start to get through the start-up
// screens, and on for a while once the form is up.

#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Whether the window shows a title form's heading in its full colour: the
// fade that brings the form in is over.
bool formHeadingInFullColour(unsigned long window)
{
    const std::string png = screenshotWindow(window, "name-field-looking");
    std::string share;
    runProgram({"convert", png, "-crop", "160x34+320+266", "+repage", "-fx",
                "r > 0.97 && g > 0.8 && g < 0.9 && b > 0.3 && b < 0.45", "-format", "%[fx:mean]", "info:"},
               &share);
    return std::atof(share.c_str()) > 0.1;
}

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The profile file once the game has written a record into it; what it
// holds when none has come within `seconds`.
std::string profilesOnceWritten(const std::string& path, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::string bytes = fileText(path);
    while (bytes.size() < 160 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bytes = fileText(path);
    }
    return bytes;
}

} // namespace

// Spaces pressed to skip the screens, through the title's fade and on into
// the form, are not typed: the field takes no space before the name's first
// other character, so they cannot fill its twenty places, and the name
// typed after them is kept.
TEST(NameFieldInTheGame, SpacesHammeredFromTheStartLeaveTheFieldToTheName)
{
    REQUIRE_DISPLAY();
    if (!fs::exists(gameDir() + "/res/intro.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    const std::string folder = privateGameFolder("name-field");
    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({folder + "zelqar"}, folder, {{"ZELQAR_NO_DIALOG", "1"}}));
    const unsigned long window = waitForWindow("Zelqar", 30000);
    ASSERT_NE(window, 0u) << "no window titled Zelqar";

    bool formUp = false;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    for (int press = 1; !formUp && Clock::now() < deadline; ++press) {
        ASSERT_TRUE(pressKey(window, "space"));
        formUp = press % 5 == 0 && formHeadingInFullColour(window);
    }
    ASSERT_TRUE(formUp) << "the new-profile form did not come";
    for (int press = 0; press < 25; ++press)
        ASSERT_TRUE(pressKey(window, "space"));
    ASSERT_EQ(runProgram({"xdotool", "type", "--delay", "80", "Zed"}), 0);
    ASSERT_TRUE(pressKey(window, "Return"));

    const std::string bytes = profilesOnceWritten(folder + "profiles.dat", 60);
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(bytes.size(), 160u) << "one profile was created";
    EXPECT_EQ(std::string(bytes.data() + 1), "Zed");
}
