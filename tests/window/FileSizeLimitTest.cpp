// The real game under a file-size limit (the shell's `ulimit -f`), as on a
// disk that is full: its writes fail, and it goes on.

#include "app/Application.h"
#include "resources/ProfileStore.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

namespace {

constexpr int RECORD = 160;

} // namespace

// The limit lets no file grow past one profile record: the log stops there,
// and the second record, damaged, cannot be written back as a new game when
// the game opens its profiles. Neither write may end the game.
TEST(FileSizeLimit, FailsTheGamesWritesInsteadOfEndingIt)
{
    REQUIRE_DISPLAY();
    std::string game = privateGameFolder("file-size-limit");
    gProfilesPath = game + "profiles.dat";
    {
        CProfileStore store;
        store.open();
        ASSERT_TRUE(store.create("Ann"));
        ASSERT_TRUE(store.create("Bob"));
    }
    std::string bytes = readFileBytes(gProfilesPath);
    ASSERT_EQ(bytes.size(), 2u * RECORD);
    bytes[RECORD + 36] = 99; // Bob's level
    writeFileBytes(gProfilesPath, bytes);

    ChildProcess zelqar;
    ASSERT_TRUE(zelqar.start({game + "zelqar"}, game, {{"ZELQAR_NO_DIALOG", "1"}}, RECORD));
    unsigned long window = waitForWindow("Zelqar", PATIENCE_MS);
    int exitCode = -1;
    ASSERT_NE(window, 0u) << (zelqar.waitForExit(0, &exitCode) ? "ended with " + std::to_string(exitCode)
                                                                 : "no window");
    // Its log is cut short: the splash on the screen tells that the game
    // has opened its profiles and runs its frames.
    EXPECT_TRUE(waitUntil([&] { return litShare(screenshotWindow(window, "file-size-limit")) > 0.01; }))
        << "the splash never showed";
    ASSERT_TRUE(closeLikeWindowManager(window));
    EXPECT_TRUE(zelqar.waitForExit(PATIENCE_MS, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(readFileBytes(gProfilesPath), bytes) << "a failed write changes nothing";
    EXPECT_EQ(std::filesystem::file_size(game + "Ogre.log"), size_t(RECORD));
}
