// Whether a copy of the game may keep its files in its folder, and when it
// may not, the true cause it tells the player, as each user meets it. The
// claim holds its lock to the end of its process, so each row claims in a
// child process, as the user the row names.

#include "app/GameFolder.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// 0 when the claim of `folder` made as that user is `state` with `cause`;
// 2 when the user cannot be taken on here.
int claimAs(bool boundUser, const std::string& folder, FolderClaim state, const std::string& cause)
{
    return inChildProcess([&] {
        if (boundUser && !becomeBoundUser())
            _exit(2);
        const CFolderClaim claim = claimGameFolder(folder);
        if (claim.state != state || claim.cause != cause) {
            std::fprintf(stderr, "claimed %d: \"%s\"\n", int(claim.state), claim.cause.c_str());
            _exit(1);
        }
        _exit(0);
    });
}

} // namespace

TEST(GameFolder, AFolderThatKeepsNothingSaysItsTrueCause)
{
    const bool root = geteuid() == 0;
    struct Row {
        const char* what;
        bool needsRoot;
        bool boundUser;
        std::function<void(const std::string& folder)> prepare;
        FolderClaim state;
        std::string cause;
    };
    auto rootsLock = [](fs::perms perms) {
        return [perms](const std::string& folder) {
            writeFileBytes(folder + "zelqar.lock", "");
            fs::permissions(folder + "zelqar.lock", perms);
        };
    };
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read;
    const Row rows[] = {
        {"a folder of its own", false, false, [](const std::string&) {}, FolderClaim::OURS, ""},
        {"a lock file left by root", true, true, rootsLock(readable), FolderClaim::OURS, ""},
        {"a lock file root alone may read", true, true, rootsLock(fs::perms::owner_read | fs::perms::owner_write),
         FolderClaim::READ_ONLY, "zelqar.lock cannot be opened by this user (Permission denied)"},
        {"a folder not writable for the user", false, true,
         [](const std::string& folder) {
             fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         },
         FolderClaim::READ_ONLY, "the game's folder is not writable for this user"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && !root)
            continue; // only root leaves a file another user cannot write
        const std::string folder = makeScratchDir("game-folder-claim");
        fs::permissions(folder, fs::perms::all);
        row.prepare(folder);
        const int claimed = claimAs(row.boundUser, folder, row.state, row.cause);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        if (claimed == 2)
            GTEST_SKIP() << "cannot become a user whom file permissions bind";
        EXPECT_EQ(claimed, 0);
        EXPECT_TRUE(fs::exists(folder + "zelqar.lock") || row.state == FolderClaim::READ_ONLY);
    }
}

// A read-only file system is no matter of this user's rights; a folder
// another copy holds is in use.
TEST(GameFolder, AReadOnlyFileSystemAndAFolderInUseAreToldApart)
{
    SmallDisk disk("game-folder-read-only", 1);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_EQ(claimAs(false, disk.folder(), FolderClaim::READ_ONLY, "the game's folder is on a read-only file system"),
              0);

    const std::string folder = makeScratchDir("game-folder-in-use");
    const int lock = ::open((folder + "zelqar.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(claimAs(false, folder, FolderClaim::IN_USE, ""), 0);
    ::close(lock);
    EXPECT_EQ(claimAs(false, folder, FolderClaim::OURS, ""), 0);
}
