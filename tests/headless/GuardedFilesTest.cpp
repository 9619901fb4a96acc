// The database's files through a VFS that looks, before SQLite stores into
// the log's index, whether that file can still be written: one made
// immutable under a connection fails the step, where the store would end
// the process.

#include "GuardedFiles.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

using namespace TestSupport;

namespace {

// The log's index is kept in regions of 32 KiB; the first holds the
// places of the log's first 4062 frames, beside the index's header.
constexpr int FIRST_REGION_FRAMES = 4062;
constexpr std::uintmax_t REGION_BYTES = 32768;

// How the child process that takes the steps ends.
enum Ended { REFUSED, NOT_SET_UP, NO_FLAG, NOT_REFUSED };

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int noteFrames(void* frames, sqlite3*, const char*, int count)
{
    *static_cast<int*>(frames) = count;
    return SQLITE_OK;
}

// A log whose frames fill the index's first region exactly, written by a
// plain connection that stays open so that the log does too.
sqlite3* logOfOneRegion(const std::string& path)
{
    sqlite3* db = nullptr;
    int frames = 0;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return db;
    sqlite3_wal_hook(db, noteFrames, &frames);
    if (!run(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; CREATE TABLE t (x); INSERT INTO t VALUES (0)"))
        return db;
    // A commit of one page adds one frame.
    while (frames < FIRST_REGION_FRAMES && run(db, "UPDATE t SET x = x + 1")) {
    }
    return db;
}

// In a process of its own, which a store into the immutable file ends: a
// guarded connection takes the write lock, the index is made immutable,
// and a row too large for the page cache spills its pages into the log
// past the first region. The index file is already long enough for the
// second region, as a log that once held more frames leaves it: nothing
// but the guard keeps SQLite from mapping it and clearing it.
Ended spillPastTheFirstRegion(const std::string& path)
{
    sqlite3* plain = logOfOneRegion(path);
    CGuardedFiles files;
    sqlite3* guarded = nullptr;
    std::error_code failed;
    std::filesystem::resize_file(path + "-shm", 2 * REGION_BYTES, failed);
    bool setUp = !failed && sqlite3_open_v2(path.c_str(), &guarded, SQLITE_OPEN_READWRITE, files.vfsName()) == SQLITE_OK &&
                 run(guarded, "PRAGMA cache_size = 10; BEGIN IMMEDIATE");
    Ended ended = setUp ? NO_FLAG : NOT_SET_UP;
    if (setUp) {
        ImmutableFile sharedMemory(path + "-shm");
        if (sharedMemory.isMade())
            ended = run(guarded, "INSERT INTO t VALUES (zeroblob(1000000))") ||
                            (sqlite3_errcode(guarded) & 0xff) != SQLITE_IOERR
                        ? NOT_REFUSED
                        : REFUSED;
    }
    sqlite3_close(guarded);
    sqlite3_close(plain);
    return ended;
}

} // namespace

TEST(GuardedFiles, AnImmutableSharedMemoryIsNotMappedFurther)
{
    std::string path = makeScratchDir("GuardedFilesImmutable") + "index.sqlite";
    int ended = inChildProcess([&] { _exit(spillPastTheFirstRegion(path)); });
    // The flag outlives a child that a store ended.
    setImmutable(path + "-shm", false);
    if (ended == NO_FLAG)
        GTEST_SKIP() << "chattr +i is refused here (not root, or a file system without the flag)";
    ASSERT_NE(ended, NOT_SET_UP);
    ASSERT_LT(ended, 128) << "a store into the immutable index ended the process with signal " << ended - 128;
    EXPECT_EQ(ended, REFUSED) << "the transaction went on";
}
