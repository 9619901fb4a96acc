#include "resources/RecordFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace TestSupport;

namespace {

constexpr int RECORD = 160;

std::string scratchFile(const std::string& name)
{
    return makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) + name;
}

std::string record(char fill)
{
    return std::string(RECORD, fill);
}

struct timespec modifiedTime(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mtim;
}

} // namespace

TEST(RecordFile, MissingFileIsCreatedEmptyAndGrowsByAppending)
{
    std::string path = scratchFile("records.dat");
    CRecordFile file(path, RECORD);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(file.count(), 0);
    char buffer[RECORD];
    EXPECT_FALSE(file.read(0, buffer));
    std::string first = record('a');
    EXPECT_TRUE(file.write(0, first.data()));
    EXPECT_EQ(readFileBytes(path), first);
    EXPECT_EQ(file.count(), 1);
}

TEST(RecordFile, TrailingPartialRecordIsOverwrittenByTheNextOne)
{
    std::string path = scratchFile("records.dat");
    std::string existing = record('a') + std::string(10, 'z');
    writeFileBytes(path, existing);
    CRecordFile file(path, RECORD);
    EXPECT_EQ(file.count(), 1);
    std::string second = record('b');
    EXPECT_TRUE(file.write(1, second.data()));
    EXPECT_EQ(readFileBytes(path), record('a') + second);
}

TEST(RecordFile, OutOfRangeWritesAndReadsAreRefused)
{
    std::string path = scratchFile("records.dat");
    writeFileBytes(path, record('a'));
    CRecordFile file(path, RECORD);
    std::string other = record('b');
    EXPECT_FALSE(file.write(2, other.data()));
    EXPECT_FALSE(file.write(-1, other.data()));
    char buffer[RECORD] = {};
    EXPECT_FALSE(file.read(1, buffer));
    EXPECT_FALSE(file.read(-1, buffer));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(readFileBytes(path), record('a'));
}

TEST(RecordFile, ReadingNeverChangesAnExistingFile)
{
    std::string path = scratchFile("records.dat");
    std::string existing = record('a') + record('b') + "tail";
    writeFileBytes(path, existing);
    struct timespec before = modifiedTime(path);
    {
        CRecordFile file(path, RECORD);
        char buffer[RECORD];
        EXPECT_TRUE(file.read(1, buffer));
        EXPECT_EQ(std::string(buffer, RECORD), record('b'));
        EXPECT_EQ(file.count(), 2);
        EXPECT_EQ(file.size(), int(existing.size()));
    }
    struct timespec after = modifiedTime(path);
    EXPECT_EQ(readFileBytes(path), existing);
    EXPECT_EQ(before.tv_sec, after.tv_sec);
    EXPECT_EQ(before.tv_nsec, after.tv_nsec);
}

// A record cut short outside the game is not handed out half read, and the
// file goes on working afterwards.
TEST(RecordFile, ShortReadLeavesTheBufferAndTheFileUsable)
{
    std::string path = scratchFile("records.dat");
    writeFileBytes(path, record('a') + record('b'));
    CRecordFile file(path, RECORD);
    std::filesystem::resize_file(path, RECORD + 40);
    char buffer[RECORD];
    std::fill(buffer, buffer + RECORD, 'x');
    EXPECT_FALSE(file.read(1, buffer));
    EXPECT_FALSE(file.readAt(RECORD, buffer, RECORD));
    EXPECT_EQ(std::string(buffer, 40), std::string(40, 'b'));
    std::fill(buffer, buffer + RECORD, 'x');
    EXPECT_FALSE(file.read(1, buffer));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(file.read(0, buffer));
    EXPECT_EQ(std::string(buffer, RECORD), record('a'));
}

// A write the disk refuses (here: past the file-size limit) is taken all the
// same and kept in memory, read from there, and reaches the disk with the
// next write, or when asked to, once the disk takes it.
TEST(RecordFile, AWriteTheDiskRefusesIsKeptAndGoesWithTheNextOne)
{
    std::string path = scratchFile("records.dat");
    writeFileBytes(path, record('a'));
    CRecordFile file(path, RECORD);
    const std::string b = record('b'), c = record('c');
    char buffer[RECORD];
    {
        FileSizeLimit limit(200);
        EXPECT_TRUE(file.write(1, b.data()));
        EXPECT_EQ(file.failure(), "records.dat could not be written (File too large)");
        EXPECT_EQ(readFileBytes(path), record('a'));
        EXPECT_EQ(file.count(), 2);
        ASSERT_TRUE(file.read(1, buffer));
        EXPECT_EQ(std::string(buffer, RECORD), b);
        EXPECT_TRUE(file.write(0, c.data()));
        EXPECT_FALSE(file.writeKept());
        EXPECT_EQ(readFileBytes(path), record('a'));
    }
    EXPECT_TRUE(file.writeKept());
    EXPECT_EQ(file.failure(), "");
    EXPECT_EQ(readFileBytes(path), c + b);

    {
        FileSizeLimit limit(200);
        EXPECT_TRUE(file.write(2, b.data()));
    }
    EXPECT_TRUE(file.write(0, b.data()));
    EXPECT_EQ(file.failure(), "");
    EXPECT_EQ(readFileBytes(path), b + b + b);
}

// A copy owed is made from the file as the disk holds it, before anything
// is written over it, and under a name no file has; the file's records are
// written after it.
TEST(RecordFile, ACopyIsKeptBeforeTheFileIsWrittenOver)
{
    std::string path = scratchFile("records.dat");
    const std::string original = record('a') + "cut";
    writeFileBytes(path, original);
    CRecordFile file(path, RECORD);
    file.keepCopyBeforeWriting("damaged");
    const std::string b = record('b');
    {
        FileSizeLimit limit(100);
        EXPECT_TRUE(file.write(1, b.data()));
    }
    EXPECT_EQ(file.failure(), "records.dat could not be copied aside before it is written over (File too large)");
    EXPECT_EQ(readFileBytes(path), original);
    EXPECT_EQ(file.copyMade(), "");
    EXPECT_TRUE(file.write(0, b.data()));
    const std::string copy = file.copyMade();
    EXPECT_EQ(copy.rfind(path + ".damaged-", 0), 0u) << copy;
    EXPECT_EQ(readFileBytes(copy), original);
    EXPECT_EQ(readFileBytes(path), b + b) << "the cut record left out";

    // A copy is made once, and never over another.
    file.keepCopyBeforeWriting("damaged");
    EXPECT_TRUE(file.write(0, b.data()));
    EXPECT_NE(file.copyMade(), copy);
    EXPECT_EQ(readFileBytes(copy), original);
    EXPECT_EQ(readFileBytes(file.copyMade()), b + b);
    EXPECT_TRUE(file.write(0, b.data()));
    EXPECT_EQ(file.copyMade(), "");
}

// A write makes a new file and renames it over the old one; the new file
// keeps the old one's permissions, and nothing is left beside it.
TEST(RecordFile, WritesReplaceTheFileWholeAndAllTheirRecordsOrNone)
{
    std::string path = scratchFile("records.dat");
    writeFileBytes(path, record('a'));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CRecordFile file(path, RECORD);
    std::string b = record('b'), c = record('c'), d = record('d');
    EXPECT_TRUE(file.write(0, b.data()));
    EXPECT_EQ(readFileBytes(path), b);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    EXPECT_FALSE(file.write({{0, c.data()}, {2, d.data()}})) << "record 2 lies past the end";
    EXPECT_EQ(readFileBytes(path), b);
    EXPECT_TRUE(file.write({{1, d.data()}, {0, c.data()}}));
    EXPECT_EQ(readFileBytes(path), c + d);
    char buffer[RECORD];
    EXPECT_TRUE(file.read(1, buffer));
    EXPECT_EQ(std::string(buffer, RECORD), d);
}

// What a crash in the middle of a write leaves beside the file is never
// taken for it; opening the file for writing clears it away.
TEST(RecordFile, AReplacementLeftByACrashIsNeverRead)
{
    std::string path = scratchFile("records.dat");
    writeFileBytes(path, record('a'));
    writeFileBytes(path + ".new", record('z') + record('z'));
    {
        CRecordFile reader(path, 0, RECORD_READ_ONLY);
        EXPECT_EQ(reader.size(), RECORD);
        EXPECT_TRUE(std::filesystem::exists(path + ".new")) << "reading removes nothing";
    }
    CRecordFile file(path, RECORD);
    EXPECT_EQ(file.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    char buffer[RECORD];
    EXPECT_TRUE(file.read(0, buffer));
    EXPECT_EQ(std::string(buffer, RECORD), record('a'));
}

TEST(RecordFile, WholeFileReadsWithRecordSizeZero)
{
    std::string path = scratchFile("sound.oo");
    writeFileBytes(path, "0123456789");
    CRecordFile file(path, 0, RECORD_READ_ONLY);
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.count(), 0);
    char buffer[10] = {};
    EXPECT_FALSE(file.read(0, buffer));
    EXPECT_TRUE(file.readAt(0, buffer, 0));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(file.readAt(2, buffer, 8));
    EXPECT_EQ(std::string(buffer, 8), "23456789");
}

TEST(RecordFile, UnopenablePathsOpenNothingAndCreateNothing)
{
    std::string dir = makeScratchDir("RecordFileUnopenable");
    CRecordFile readOnly(dir + "missing.oo", 0, RECORD_READ_ONLY);
    EXPECT_FALSE(readOnly.isOpen());
    EXPECT_FALSE(std::filesystem::exists(dir + "missing.oo"));
    EXPECT_EQ(readOnly.size(), 0);

    CRecordFile folder(dir, RECORD);
    EXPECT_FALSE(folder.isOpen());
    std::string data = record('a');
    EXPECT_FALSE(folder.write(0, data.data()));
    EXPECT_EQ(folder.count(), 0);

    CRecordFile noFolder(dir + "no/such/folder/records.dat", RECORD);
    EXPECT_FALSE(noFolder.isOpen());
}

// For a folder the game may not write: the file is read once, every write
// after that changes only the copy in memory, and the disk never sees one.
TEST(RecordFile, AFileKeptInMemoryTakesWritesThatNeverReachTheDisk)
{
    std::string path = scratchFile("records.dat");
    const std::string existing = record('a') + record('b');
    writeFileBytes(path, existing);
    struct timespec before = modifiedTime(path);
    CRecordFile file(path, RECORD, RECORD_IN_MEMORY);
    ASSERT_TRUE(file.isOpen());
    std::string c = record('c'), d = record('d');
    EXPECT_TRUE(file.write(1, c.data()));
    EXPECT_TRUE(file.write({{2, d.data()}, {0, d.data()}}));
    EXPECT_FALSE(file.write(4, c.data())) << "past the end as on the disk";
    EXPECT_EQ(file.count(), 3);
    char buffer[RECORD];
    for (int index : {0, 1, 2}) {
        ASSERT_TRUE(file.read(index, buffer));
        EXPECT_EQ(std::string(buffer, RECORD), index == 1 ? c : d) << index;
    }
    EXPECT_FALSE(file.read(3, buffer));
    EXPECT_EQ(readFileBytes(path), existing);
    EXPECT_EQ(modifiedTime(path).tv_nsec, before.tv_nsec);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    const std::string missing = path + ".missing";
    CRecordFile empty(missing, RECORD, RECORD_IN_MEMORY);
    ASSERT_TRUE(empty.isOpen()) << "a missing file is an empty one";
    EXPECT_EQ(empty.count(), 0);
    EXPECT_TRUE(empty.write(0, c.data()));
    EXPECT_EQ(empty.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A file its user may not write, in a folder the user may: it is read, and
// a write replaces it all the same, keeping it read-only. Root's writes no
// permission stops, so the user is another one (a child process).
TEST(RecordFile, AReadOnlyFileInAWritableFolderIsReadAndReplaced)
{
    namespace fs = std::filesystem;
    std::string path = scratchFile("records.dat");
    writeFileBytes(path, record('a'));
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(path, readOnly);
    const std::string folder = path.substr(0, path.rfind('/'));
    fs::permissions(folder, fs::perms::all);
    const std::string b = record('b');
    int ended = inChildProcess([&] {
        // A checkout below a folder that only root may enter (as /root is)
        // keeps "nobody" from the scratch folder.
        if (!becomeBoundUser() || access(folder.c_str(), W_OK | X_OK) != 0)
            _exit(2);
        CRecordFile file(path, RECORD);
        char buffer[RECORD];
        bool worked = file.isOpen() && file.read(0, buffer) && buffer[0] == 'a' && file.write(1, b.data());
        _exit(worked ? 0 : 1);
    });
    if (ended == 2)
        GTEST_SKIP() << "cannot become a user whom file permissions bind and who reaches " << folder;
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(readFileBytes(path), record('a') + b);
    EXPECT_EQ(fs::status(path).permissions(), readOnly);
}
