// The main road of the real game, driven like a player: the start-up
// screens, a new profile, the title, level 1 against the local online
// service, the quit confirmation answered No and then Yes, and Quit.

#include "app/Application.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameDriving.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TextSearch.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace TestSupport;

namespace {

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

TEST(MainRoad, FromTheIntroThroughLevelOneBackToTheTitleAndOut)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("main-road-service"), ROAD_SUFFIX));
    std::string game = privateGameFolder("main-road-game");
    ChildProcess zelqar;
    ASSERT_TRUE(startGame(zelqar, game, service));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(game + "Ogre.log");

    std::string newProfile = passIntroScreens(window, log, "main-road", "newprofileform");
    ASSERT_FALSE(newProfile.empty()) << "the new-profile form did not come";
    ASSERT_EQ(runProgram({"xdotool", "type", "--delay", "80", "Road"}), 0);
    press(window, "Return");
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form profilesform shown"));
    std::string profiles = waitForSteadyPicture(window, "main-road-profiles", newProfile, PATIENCE_MS);
    ASSERT_FALSE(profiles.empty());
    EXPECT_NE(readFileBytes(game + "profiles.dat").find("Road"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(click(window, FIRST_PROFILE));
    ASSERT_NO_FATAL_FAILURE(click(window, PROCEED));
    // The logo flies in for seven seconds before the main menu appears; the
    // title scene never stands still (the camera sways, the logo hovers).
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form mainmenuform shown"));
    std::string title = screenshotWindow(window, "main-road-title");
    ASSERT_GT(difference(title, profiles), 0.02);

    // Play never stands still, so the level is looked at after its build
    // and its four-second intro.
    ASSERT_NO_FATAL_FAILURE(click(window, START));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Level 1 begins"));
    std::string level = screenshotWindow(window, "main-road-level-1");
    ASSERT_GT(difference(level, title), 0.02) << "level 1 did not start";
    EXPECT_GT(litShare(level), 0.2) << "the corridor is lit";
    EXPECT_NE(service.logText().find("/gds/ld/4/1/"), std::string::npos)
        << "level 1 downloaded its group's enemy sequences";

    press(window, "Escape");
    std::string confirm = waitForSteadyPicture(window, "main-road-quit-confirmation", level, PATIENCE_MS);
    ASSERT_FALSE(confirm.empty()) << "Escape brought no quit confirmation";
    ASSERT_NO_FATAL_FAILURE(click(window, NO));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Play resumes at level 1"));
    ASSERT_NO_FATAL_FAILURE(waitForPictures(window, 2));
    std::string resumed = screenshotWindow(window, "main-road-resumed");
    EXPECT_LT(difference(resumed, level), difference(confirm, level)) << "No goes back to the same level";

    press(window, "Escape");
    confirm = waitForSteadyPicture(window, "main-road-quit-confirmation-2", resumed, PATIENCE_MS);
    ASSERT_FALSE(confirm.empty());
    ASSERT_NO_FATAL_FAILURE(click(window, YES));
    // The fade to the title, then the title with its main menu, shown as the
    // title is built and taking clicks once it runs and has faded in.
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form mainmenuform shown"));
    ASSERT_NO_FATAL_FAILURE(waitForPictures(window, TITLE_RUNNING_PICTURES));
    EXPECT_GT(difference(screenshotWindow(window, "main-road-title-again"), confirm), 0.02)
        << "Yes did not lead back to the title";
    ASSERT_NO_FATAL_FAILURE(click(window, QUIT));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode)) << "Quit did not end the game";
    EXPECT_EQ(exitCode, 0);
}

// A profile on its last life loses it in play, and the window is closed
// while "GAME OVER" shows: the finished game is already written off, so the
// next start begins a new one, and its hiscore goes out as the game ends.
TEST(MainRoad, ClosingTheWindowDuringGameOverKeepsTheGameOverAndSendsItsHiscore)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("game-over-close-service"), ROAD_SUFFIX));
    std::string game = privateGameFolder("game-over-close-game");
    ASSERT_NO_FATAL_FAILURE(saveLastLifeProfile(game));
    const std::string played = readFileBytes(gProfilesPath);
    ChildProcess zelqar;
    ASSERT_TRUE(startGame(zelqar, game, service));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(game + "Ogre.log");
    ASSERT_NO_FATAL_FAILURE(playSavedGame(window, log, "game-over-close", 2));

    ASSERT_TRUE(flyIntoTheFormation(window, [&] { return readFileBytes(gProfilesPath) != played; }))
        << "the ship was never struck";
    // The file is written as the last life goes, and the game is over from
    // then on: "GAME OVER" shows two seconds of play later, until the end
    // of the pause, two seconds on, which sends the hiscore. The window is
    // closed at once, since game time never runs ahead of the clock: however
    // slow the machine, the hiscore is still owed.
    ASSERT_EQ(occurrences(service.logText(), "POST /comms/ghs/4"), 0) << "the pause was over before the close";
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode)) << "the game ends once its hiscore is sent";
    EXPECT_EQ(exitCode, 0);

    CProfileStore next;
    next.open();
    EXPECT_EQ(next.activeIndex, 0);
    EXPECT_STREQ(next.current.name, "Last");
    EXPECT_EQ(next.current.lives, 3);
    EXPECT_EQ(next.current.level, 1);
    EXPECT_EQ(next.current.score, 0);
    EXPECT_EQ(occurrences(service.logText(), "POST /comms/ghs/4 200"), 1) << "the hiscore reached the table";
    const std::string said = readFileBytes(game + "Ogre.log");
    EXPECT_NE(said.find("Online: the hiscore of Last ("), std::string::npos);
    EXPECT_NE(said.find(") was taken: the server answered 200"), std::string::npos);
}

// A game folder its user cannot write: profiles.dat holds Rita at level
// 12, and every file and the folder itself are read only. Her profile is
// listed and plays (its level group is downloaded); the intro shows no
// saving screen, the line over the list says that nothing is saved and
// why, and so does standard error, once; nothing in the folder changes: no
// log, no lock, no profile written.
TEST(MainRoad, AReadOnlyFolderPlaysItsProfilesAndSaysOnceThatNothingIsSaved)
{
    REQUIRE_DISPLAY();
    std::string game = privateGameFolder("read-only-game");
    const std::vector<std::string> asPlayer = asBoundUser({game + "zelqar"});
    if (asPlayer.empty())
        GTEST_SKIP() << "root cannot run the game as another user here (setpriv), and no permission "
                        "stops root's own writes";
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("read-only-service"), ROAD_SUFFIX));
    ASSERT_NO_FATAL_FAILURE(saveProfile(game, [](CProfileRecord& record) {
        std::strcpy(record.name, "Rita");
        record.level = 12;
    }));
    const std::string profiles = readFileBytes(gProfilesPath);
    namespace fs = std::filesystem;
    const fs::perms ALL_WRITE = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const fs::directory_entry& entry : fs::directory_iterator(game))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), ALL_WRITE, fs::perm_options::remove);
    fs::permissions(game, ALL_WRITE, fs::perm_options::remove);
    struct WritableAgain {
        std::string folder;
        ~WritableAgain() { fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add); }
    } writableAgain{game};

    const std::string output = makeScratchDir("read-only-output");
    ChildProcess zelqar;
    zelqar.sendOutputTo(output + "stdout", output + "stderr");
    ASSERT_TRUE(startGame(zelqar, game, service, asPlayer));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(output + "stdout");
    std::string list;
    ASSERT_NO_FATAL_FAILURE(playSavedGame(window, log, "read-only", 12, false, &list));
    const std::string told = noticesOnScreen(list);
    EXPECT_NE(told.find("Nothing is saved: the game's folder is not writable for this user"), std::string::npos)
        << told;
    EXPECT_NE(service.logText().find("/gds/ld/4/2/"), std::string::npos) << "Rita's level 12 was built";
    EXPECT_GT(litShare(screenshotWindow(window, "read-only-level-12")), 0.2) << "the corridor is lit";
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);

    const std::string errors = readFileBytes(output + "stderr");
    EXPECT_EQ(occurrences(errors, "nothing will be saved"), 1) << errors;
    EXPECT_NE(errors.find("nothing will be saved in " + game + ": the game's folder is not writable for this user"),
              std::string::npos)
        << errors;
    const std::string said = readFileBytes(output + "stdout");
    EXPECT_NE(said.find("Installing plugin: GL RenderSystem"), std::string::npos) << "the log goes to the terminal";
    EXPECT_EQ(said.find("Intro: the saving screen"), std::string::npos) << "the intro promised saving";
    EXPECT_EQ(readFileBytes(gProfilesPath), profiles);
    for (const char* unwritten : {"Ogre.log", "zelqar.lock", "ogre.cfg", "install.id", "profiles.dat.new"})
        EXPECT_FALSE(fs::exists(game + unwritten)) << unwritten;
}

// A saved game at the last level: its floor warns of a boss, and after the
// intro boss 5 walks in ahead of the ship, while the ship stands still.
TEST(MainRoad, TheLastLevelWarnsOfItsBossAndBringsIt)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("last-level-service"), ROAD_SUFFIX));
    std::string game = privateGameFolder("last-level-game");
    ASSERT_NO_FATAL_FAILURE(saveProfile(game, [](CProfileRecord& record) { record.level = 50; }));
    ChildProcess zelqar;
    ASSERT_TRUE(startGame(zelqar, game, service));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(game + "Ogre.log");
    ASSERT_NO_FATAL_FAILURE(playSavedGame(window, log, "last-level", 50));

    // Once the intro's camera has come to rest, only the boss moves: its
    // walk changes a part of the picture of its size above the ship's line
    // (row 450) from one shot to the next, and nowhere else. The red
    // warning lies on the floor.
    const std::string warning = "r > 0.7 && g < 0.4 && b < 0.35";
    auto bossSized = [](const PictureBox& box) {
        return box.width > 60 && box.width < 400 && box.height > 60 && box.top + box.height < 450;
    };
    std::string previous = screenshotWindow(window, "last-level-previous");
    PictureBox walk;
    int walkingShots = 0;
    double red = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
    while (walkingShots < 2 && std::chrono::steady_clock::now() < deadline) {
        pause(500);
        std::string now = screenshotWindow(window, "last-level-boss");
        walk = changedBox(previous, now);
        walkingShots = bossSized(walk) ? walkingShots + 1 : 0;
        if (walkingShots == 2)
            red = shareWhere(now, warning);
        else
            std::filesystem::copy_file(now, previous, std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(walkingShots, 2) << "the boss walks ahead of the ship, which stands still; last change "
                               << walk.width << "x" << walk.height << "+" << walk.left << "+" << walk.top;
    EXPECT_GT(red, 0.003) << "the boss level's red lettering";
    EXPECT_NE(service.logText().find("/gds/ld/4/5/"), std::string::npos) << "the fifth group's data came";
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
}
