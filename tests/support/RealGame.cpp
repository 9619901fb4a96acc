/*
 * Drives the game's window through xdotool and keeps step with it through two signals: lines in
 * its log and pictures it has drawn. startGame launches it with its settings in the environment;
 * passIntroScreens then skips the start-up screens, and playSavedGame goes on from there by
 * clicks. A profile needed by the run has to be saved before the game reads it. Most helpers
 * report through gtest's fatal assertions, which leave just the current function, so their callers
 * wrap them in ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "tests/support/RealGame.h"
#include "app/Application.h"
#include "resources/ProfileStore.h"
#include "tests/support/OnlineService.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/Processes.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <map>

namespace TestSupport {

const char* const GAME_SUFFIX = "roadtestsecret";

Point onTitleForm(Point at, int width, int height)
{
    // At 800 x 600 both offsets are 0, as 42% of 600 is 252. At 1024 x 768 they are 112 and 322 -
    // 252 = 70, so START moves from (400, 329) to (512, 399).
    return {at.x + (width - 800) / 2, at.y + height * 42 / 100 - 252};
}

void press(unsigned long window, const std::string& key)
{
    ASSERT_TRUE(holdKey(window, key, 300));
}

void waitForPictures(unsigned long window, int count)
{
    std::string counted;
    // The counter takes its time limit in seconds, here 120. It must both exit with 0 and print
    // the number asked for.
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
    // The button stays down for two pictures, so that a frame reads the press before the release
    // arrives.
    ASSERT_NO_FATAL_FAILURE(waitForPictures(window, 2));
    ASSERT_EQ(runProgram({"xdotool", "mouseup", "1"}), 0);
}

void waitForLine(GameLog& log, const std::string& line)
{
    ASSERT_FALSE(log.waitFor(line).empty()) << "the game's log never said \"" << line << "\"";
}

bool startGame(ChildProcess& zelqar, const std::string& game, const LocalService* service,
               const std::vector<std::string>& argv)
{
    std::map<std::string, std::string> settings = {{"ZELQAR_NO_DIALOG", "1"}};
    // Without a service none of these four is set and just the dialog switch is passed on.
    if (service)
        settings.insert({{"ZELQAR_SECURE_BASE", service->secureBase()},
                         {"ZELQAR_WEB_BASE", service->webBase()},
                         {"ZELQAR_CA_FILE", service->caFile()},
                         {"ZELQAR_CHALLENGE_SUFFIX", GAME_SUFFIX}});
    // The program's name is appended straight to `game`, which must end in a slash; the same
    // folder is the working folder.
    return zelqar.start(argv.empty() ? std::vector<std::string>{game + "zelqar"} : argv, game, settings);
}

std::string passIntroScreens(unsigned long window, GameLog& log, const std::string& prefix,
                             const std::string& form)
{
    for (const char* screen : {"splash", "saving screen"}) {
        // The key goes out after the log says that the screen takes it, since an earlier press
        // could be lost. The screens must stand in the order in which the game shows them.
        if (log.waitFor(std::string("Intro: the ") + screen + " takes a skip").empty())
            return "";
        press(window, "space");
    }
    if (log.waitFor("Menu: form " + form + " shown").empty())
        return "";
    // The empty `unlike` accepts any lit picture that holds still.
    return waitForSteadyPicture(window, prefix + "-" + form, "", PATIENCE_MS);
}

void saveProfile(const std::string& game, const std::function<void(CProfileRecord&)>& shape)
{
    // The path is a global and keeps this value after the function returns, for whatever uses the
    // store next in this process.
    gProfilesPath = game + "profiles.dat";
    CProfileStore store;
    store.open();
    ASSERT_TRUE(store.create("Last"));
    // `shape` edits the created record in memory; the save after it is what puts the changes on
    // disk.
    shape(store.current);
    ASSERT_TRUE(store.save(0));
}

void playSavedGame(unsigned long window, GameLog& log, const std::string& prefix, int level, int width,
                   int height)
{
    ASSERT_FALSE(passIntroScreens(window, log, prefix, "profilesform").empty());
    ASSERT_NO_FATAL_FAILURE(click(window, onTitleForm(FIRST_PROFILE, width, height)));
    ASSERT_NO_FATAL_FAILURE(click(window, onTitleForm(PROCEED, width, height)));
    // Start belongs to the next form, so its click waits until the log reports that form.
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form mainmenuform shown"));
    ASSERT_NO_FATAL_FAILURE(click(window, onTitleForm(START, width, height)));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Level " + std::to_string(level) + " begins"));
}

} // namespace TestSupport
