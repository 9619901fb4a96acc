// The real game with a profile file that it cannot keep as it should: one
// that is a folder, one found damaged and cut short, and a disk that fills
// during play. Nothing a player makes is lost, no form goes round without a
// way on, and the line over the title says what became of it.

#include "app/Application.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameDriving.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TextSearch.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace TestSupport;
namespace fs = std::filesystem;

// profiles.dat a folder where a file should be: the name typed and
// confirmed makes a profile, listed and chosen, and a game plays it; the
// intro promised no saving, and the line over the title says why nothing
// is saved. The folder stays as it was.
TEST(ProfileFaults, AProfileFileThatIsAFolderPlaysInMemoryAndSaysWhy)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("profile-folder-service"), ROAD_SUFFIX));
    const std::string game = privateGameFolder("profile-folder-game");
    fs::create_directory(game + "profiles.dat");
    ChildProcess zelqar;
    ASSERT_TRUE(startGame(zelqar, game, service));
    const unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(game + "Ogre.log");

    const std::string form = passIntroScreens(window, log, "profile-folder", "newprofileform", false);
    ASSERT_FALSE(form.empty()) << "the new-profile form did not come straight after the splash";
    const std::string told = noticesOnScreen(form);
    EXPECT_NE(told.find("Nothing is saved"), std::string::npos) << told;
    EXPECT_NE(told.find("(Is a directory)"), std::string::npos) << told;
    ASSERT_EQ(runProgram({"xdotool", "type", "--delay", "80", "Dora"}), 0);
    press(window, "Return");
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form profilesform shown"));
    ASSERT_NO_FATAL_FAILURE(waitForPictures(window, TITLE_RUNNING_PICTURES));
    ASSERT_NO_FATAL_FAILURE(click(window, FIRST_PROFILE));
    ASSERT_NO_FATAL_FAILURE(click(window, PROCEED));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form mainmenuform shown"));
    ASSERT_NO_FATAL_FAILURE(click(window, START));
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Level 1 begins"));
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(fs::is_directory(game + "profiles.dat"));
    EXPECT_TRUE(fs::is_empty(game + "profiles.dat"));
    EXPECT_EQ(occurrences(readFileBytes(game + "Ogre.log"), "Notice: Nothing is saved"), 1) << "told once";
}

// profiles.dat as a damaged disk or an outside program leaves it: Rita's
// record at level 9 with a score her guard does not know, and the file cut
// from 480 to 250 bytes inside Bob's record. Before anything is written
// over it the file is kept whole beside it, and the log names the copy;
// Rita's game starts over, and the line over the list says whose game was
// reset and which profile could not be read.
TEST(ProfileFaults, ADamagedFileIsKeptBesideItAndTheListSaysWhoseGamesWereReset)
{
    REQUIRE_DISPLAY();
    const std::string game = privateGameFolder("damaged-profiles-game");
    gProfilesPath = game + "profiles.dat";
    {
        CProfileStore store;
        store.open();
        for (const char* name : {"Rita", "Bob", "Cy"})
            ASSERT_TRUE(store.create(name));
        ASSERT_TRUE(store.select(0));
        store.current.level = 9;
        ASSERT_TRUE(store.save(0));
    }
    std::string damaged = readFileBytes(gProfilesPath).substr(0, 250);
    const std::int32_t edited = 99999;
    std::memcpy(&damaged[offsetof(CProfileRecord, score)], &edited, sizeof edited);
    writeFileBytes(gProfilesPath, damaged);

    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}));
    const unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(game + "Ogre.log");
    const std::string list = passIntroScreens(window, log, "damaged-profiles", "profilesform");
    ASSERT_FALSE(list.empty());
    const std::string told = noticesOnScreen(list);
    EXPECT_NE(told.find("Rita was reset to a new game"), std::string::npos) << told;
    EXPECT_NE(told.find("Bob, cut short, could not be read"), std::string::npos) << told;
    ASSERT_TRUE(closeLikeWindowManager(window));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);

    std::vector<std::string> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(game))
        if (entry.path().filename().string().rfind("profiles.dat.damaged-", 0) == 0)
            copies.push_back(entry.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFileBytes(copies[0]), damaged);
    EXPECT_NE(readFileBytes(game + "Ogre.log").find("is kept as " + copies[0]), std::string::npos);
    CProfileStore next;
    next.open();
    EXPECT_EQ(next.usedCount, 1);
    EXPECT_STREQ(next.current.name, "Rita");
    EXPECT_EQ(next.current.level, 1);
    EXPECT_EQ(fs::file_size(gProfilesPath), size_t(PROFILE_RECORD_SIZE)) << "160-byte records, no header";
}

// The disk fills up in play (a small file system the test fills) and the
// ship's last life goes: the game over is not written and the game goes
// on. The title after it says, a line each, that nothing is saved and why,
// what became of the hiscore (the service refuses it: the game's secret is
// not the service's) and that no browser took the hiscore page (no
// xdg-open on the path). With room again, Quit writes the new game, so
// that the next start does not hand the finished one back.
TEST(ProfileFaults, AGameOverTheFullDiskRefusedIsWrittenOnceThereIsRoomAndTheTitleSaysWhatBecameOfIt)
{
    REQUIRE_DISPLAY();
    SmallDisk disk("full-disk-game", 48);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("full-disk-service"), ROAD_SUFFIX));
    const std::string game = gameFolderIn(disk.folder());
    // The log is kept off the small disk, to be read while it is full.
    const std::string logFile = makeScratchDir("full-disk-log") + "Ogre.log";
    writeFileBytes(logFile, "");
    fs::create_symlink(logFile, game + "Ogre.log");
    ASSERT_NO_FATAL_FAILURE(saveLastLifeProfile(game));
    const std::string played = readFileBytes(gProfilesPath);
    ChildProcess zelqar;
    ASSERT_TRUE(startGame(zelqar, game, service, {},
                          {{"ZELQAR_CHALLENGE_SUFFIX", "notthesecret14"},
                           {"PATH", makeScratchDir("full-disk-path")}}));
    const unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    GameLog log(logFile);
    ASSERT_NO_FATAL_FAILURE(playSavedGame(window, log, "full-disk", 2));

    // The game over sends the hiscore after its picture's two seconds.
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(flyIntoTheFormation(window, [&] {
        return readFileBytes(logFile).find("Online: the hiscore of Last") != std::string::npos;
    })) << "the ship was never struck";
    ASSERT_NO_FATAL_FAILURE(waitForLine(log, "Menu: form mainmenuform shown"));
    const std::string told = waitForNotices(window, "full-disk-title", "Nothing is saved");
    for (const char* line : {"Nothing is saved", "(No space left on device)", "The hiscore of Last",
                             "the hiscore server refused it", "No browser opened the hiscore page", "not found"})
        EXPECT_NE(told.find(line), std::string::npos) << line << " in: " << told;
    EXPECT_EQ(readFileBytes(gProfilesPath), played) << "the disk took nothing";

    disk.makeRoom();
    ASSERT_NO_FATAL_FAILURE(click(window, QUIT));
    int exitCode = -1;
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
    CProfileStore next;
    next.open();
    EXPECT_STREQ(next.current.name, "Last");
    EXPECT_EQ(next.current.lives, 3);
    EXPECT_EQ(next.current.level, 1);
    EXPECT_EQ(next.current.score, 0);
    EXPECT_NE(readFileBytes(logFile).find("is written again"), std::string::npos);
}
