/*
 * Drives the real game from outside, by keys and clicks sent to its window, and learns what it did
 * from its log and from pictures of the window. A saved profile comes first, then the start, then
 * passIntroScreens, which playSavedGame runs before it clicks its way into a level. The helpers
 * share the caller's GameLog, whose search only moves forward, so waits must follow the order in
 * which the game writes its lines. The void helpers use googletest's fatal assertions, which leave
 * just the function they stand in; a caller needs ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "tests/support/GameDriving.h"
#include "app/Application.h"
#include "resources/ProfileStore.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace TestSupport {

const std::string ROAD_SUFFIX = "roadtestsecret";

Point onTitleForm(Point at, int width, int height)
{
    // 252 is 42% of 600, so at 800 x 600 both shifts are zero. At 1024 x 768 they are 112 across
    // and 322 - 252 = 70 down, which takes START from (400, 329) to (512, 399).
    return {at.x + (width - 800) / 2, at.y + height * 42 / 100 - 252};
}

void press(unsigned long window, const std::string& key)
{
    ASSERT_TRUE(holdKey(window, key, 300));
}

void waitForPictures(unsigned long window, int count)
{
    std::string counted;
    ASSERT_EQ(runProgram({ZELQAR_FRAME_COUNTER, "--pictures", std::to_string(count), std::to_string(window),
                          std::to_string(PATIENCE_MS / 1000)},
                         &counted),
              0);
    ASSERT_EQ(counted, std::to_string(count) + "\n") << "the game stopped drawing";
}

void click(unsigned long window, Point at)
{
    ASSERT_EQ(runProgram({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(at.x),
                          std::to_string(at.y)}),
              0);
    ASSERT_NO_FATAL_FAILURE(waitForPictures(window, 2));
    ASSERT_EQ(runProgram({"xdotool", "mousedown", "1"}), 0);
    ASSERT_NO_FATAL_FAILURE(waitForPictures(window, 2));
    // Nothing waits after the release, so the caller's next step must wait for what the click
    // brings about.
    ASSERT_EQ(runProgram({"xdotool", "mouseup", "1"}), 0);
}

void waitForLine(GameLog& log, const std::string& line)
{
    ASSERT_FALSE(log.waitFor(line).empty()) << "the game's log never said \"" << line << "\"";
}

bool startGame(ChildProcess& zelqar, const std::string& game, const LocalService& service,
               const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv)
{
    std::map<std::string, std::string> env = {{"ZELQAR_NO_DIALOG", "1"},
                                              {"ZELQAR_SECURE_BASE", service.secureBase()},
                                              {"ZELQAR_WEB_BASE", service.webBase()},
                                              {"ZELQAR_CA_FILE", service.caFile()},
                                              {"ZELQAR_CHALLENGE_SUFFIX", ROAD_SUFFIX}};
    for (const auto& setting : extraEnv)
        env[setting.first] = setting.second;
    // The program's path is joined without a separator, so `game` has to end in a slash.
    return zelqar.start(argv.empty() ? std::vector<std::string>{game + "zelqar"} : argv, game, env);
}

std::string passIntroScreens(unsigned long window, GameLog& log, const std::string& prefix,
                             const std::string& form, bool savingScreen)
{
    std::vector<std::string> screens = {"splash"};
    if (savingScreen)
        screens.push_back("saving screen");
    for (const std::string& screen : screens) {
        if (log.waitFor("Intro: the " + screen + " takes a skip").empty())
            return "";
        // A press that fails is recorded but does not end this function; the next wait then
        // decides whether the picture or an empty string comes back.
        press(window, "space");
    }
    if (log.waitFor("Menu: form " + form + " shown").empty())
        return "";
    return waitForSteadyPicture(window, prefix + "-" + form, "", PATIENCE_MS);
}

void saveProfile(const std::string& game, const std::function<void(CProfileRecord&)>& shape)
{
    gProfilesPath = game + "profiles.dat";
    CProfileStore store;
    store.open();
    ASSERT_TRUE(store.create("Last"));
    // The shaping stands between create and save so that its values are in the record when it is
    // written.
    shape(store.current);
    ASSERT_TRUE(store.save(0));
}

void saveLastLifeProfile(const std::string& game)
{
    saveProfile(game, [](CProfileRecord& record) {
        record.lives = 1;
        record.level = 2;
        record.energy = 10;
        record.score = 5000;
    });
}

void playSavedGame(unsigned long window, GameLog& log, const std::string& prefix, int level, bool savingScreen,
                   std::string* list, int width, int height)
{
    const std::string shown = passIntroScreens(window, log, prefix, "profilesform", savingScreen);
    ASSERT_FALSE(shown.empty());
    // Handed over before the first click, so the caller has the list's picture even when a later
    // step fails.
    if (list)
        *list = shown;
    ASSERT_NO_FATAL_FAILURE(click(window, onTitleForm(FIRST_PROFILE, width, height)));
    ASSERT_NO_FATAL_FAILURE(click(window, onTitleForm(PROCEED, width, height)));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form mainmenuform shown"));
    ASSERT_NO_FATAL_FAILURE(click(window, onTitleForm(START, width, height)));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Level " + std::to_string(level) + " begins"));
}

std::string noticesOnScreen(const std::string& png)
{
    // The notices' yellow, over the dark of their frame at the top.
    PictureBox frame;
    frame.left = 16;
    frame.top = 8;
    frame.width = 800 - 32;
    frame.height = 80;
    return readLetteringLines(png, "r > 0.6 && g > 0.5 && b < 0.5", frame);
}

std::string waitForNotices(unsigned long window, const std::string& name, const std::string& first)
{
    // Read the same twice in a row: a fade that still brightens them would
    // change what the ink holds.
    std::string told, before;
    // Both strings start empty, so a non-empty `first` takes at least two screenshots: the first
    // reading has nothing equal to be compared with.
    waitUntil([&] {
        before = told;
        told = noticesOnScreen(screenshotWindow(window, name));
        return told.find(first) != std::string::npos && told == before;
    });
    return told;
}

bool flyIntoTheFormation(unsigned long window, const std::function<bool()>& struck)
{
    const std::vector<std::string> keys = {"Left", "Up"};
    // The destructor lets the keys go on each way out, including a failed keysDown; a key left
    // down would reach whatever the test does next.
    struct KeysReleased {
        const std::vector<std::string>& keys;
        ~KeysReleased() { keysUp(keys); }
    } released{keys};
    for (int tenth = 0; tenth < PATIENCE_MS / 100; ++tenth) {
        if (struck())
            return true;
        if (tenth % 10 == 0) {
            keysUp(keys);
            if (!keysDown(window, keys))
                return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Looks once more, since a strike during the last sleep would otherwise be missed.
    return struck();
}

} // namespace TestSupport
