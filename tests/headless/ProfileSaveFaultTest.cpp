// Every write of "profiles.dat" stopped at each of its points: by a disk
// that fails there (a short write, a failed flush or rename, and each of
// the two flushes failing in the call that makes it) in this process, and
// by a crash there, a child process killed mid-write. The next start must
// find the file as it was before the write or as it is after it, whole,
// never a damaged record and never a lost selection; a game that goes on
// after a failed write writes it with the next one.

#include "app/Application.h"
#include "resources/FileReplacement.h"
#include "resources/ProfileStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <cerrno>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using namespace TestSupport;

namespace {

struct Write {
    const char* what;
    std::function<bool(CProfileStore&)> run;
};

// The writes the game makes, on a file of Ann (selected, in play) and Bob.
const Write WRITES[] = {
    {"level-advance save",
     [](CProfileStore& store) {
         store.current.level = 2;
         store.current.score = 15100;
         return store.save(store.activeIndex);
     }},
    {"profile switch", [](CProfileStore& store) { return store.select(1); }},
    {"new profile", [](CProfileStore& store) { return store.create("Cy"); }},
    {"deletion", [](CProfileStore& store) { return store.erase(0); }},
    {"game over",
     [](CProfileStore& store) {
         store.resetCurrent(true);
         return store.save(store.activeIndex);
     }},
    {"last life", [](CProfileStore& store) { return store.saveNewGame(store.activeIndex); }},
};

const ReplaceStep STEPS[] = {ReplaceStep::WRITE, ReplaceStep::FLUSH, ReplaceStep::RENAME,
                             ReplaceStep::FOLDER_FLUSH};

class ProfileSaveFault : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        gProfilesPath = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name())
                        + "profiles.dat";
        {
            CProfileStore store;
            store.open();
            ASSERT_TRUE(store.create("Ann"));
            ASSERT_TRUE(store.create("Bob"));
            ASSERT_TRUE(store.select(0));
            store.current.level = 1;
            store.current.lives = 9;
            ASSERT_TRUE(store.save(0));
        }
        before = {readFileBytes(gProfilesPath), 0};
    }

    void TearDown() override
    {
        gReplaceStepHook = nullptr;
        gFlushHook = nullptr;
    }

    // The flush a step stands for fails in the call itself, as on a disk
    // that cannot write: the new file's flush is the first of a write, the
    // folder's the second.
    static void failFlushOf(ReplaceStep step)
    {
        const int failing = step == ReplaceStep::FLUSH ? 0 : 1;
        gFlushHook = [failing, made = 0](int fd) mutable {
            if (made++ != failing)
                return ::fsync(fd);
            errno = EIO;
            return -1;
        };
    }

    static bool isFlush(ReplaceStep step)
    {
        return step == ReplaceStep::FLUSH || step == ReplaceStep::FOLDER_FLUSH;
    }

    // What the write leaves when nothing stops it.
    void takeAfter(const Write& write)
    {
        writeFileBytes(gProfilesPath, before.bytes);
        CProfileStore store;
        store.open();
        EXPECT_TRUE(write.run(store)) << write.what;
        after = {readFileBytes(gProfilesPath), store.activeIndex};
        writeFileBytes(gProfilesPath, before.bytes);
    }

    struct Content {
        std::string bytes;
        int selected;
    };

    // The next start reads the file as `expected` holds it, with no record
    // damaged and its profile selected, and leaves no replacement behind.
    void expectStartFinds(const Content& expected)
    {
        const std::string leftover = replacementPath(gProfilesPath);
        ASSERT_EQ(readFileBytes(gProfilesPath), expected.bytes);
        LogCapture log;
        CProfileStore next;
        next.open();
        EXPECT_FALSE(log.contains("damaged"));
        EXPECT_EQ(next.activeIndex, expected.selected);
        EXPECT_EQ(readFileBytes(gProfilesPath), expected.bytes);
        EXPECT_FALSE(std::filesystem::exists(leftover));
    }

    // Every write stopped at every byte of its new file and at every step
    // of its replacement, each case from the file before the write. The
    // first case that fails ends the run: the rest would repeat it.
    void forEveryStop(const std::function<void(const Write&, std::size_t byte)>& atByte,
                      const std::function<void(const Write&, ReplaceStep step)>& atStep)
    {
        for (const Write& write : WRITES) {
            SCOPED_TRACE(write.what);
            takeAfter(write);
            for (std::size_t byte = 0; byte < after.bytes.size() && !HasFailure(); ++byte) {
                SCOPED_TRACE("stopped at byte " + std::to_string(byte));
                writeFileBytes(gProfilesPath, before.bytes);
                atByte(write, byte);
            }
            for (ReplaceStep step : STEPS) {
                SCOPED_TRACE("stopped at step " + std::to_string(int(step)));
                writeFileBytes(gProfilesPath, before.bytes);
                atStep(write, step);
            }
        }
    }

    // A failed write takes its replacement away at once: a start clears
    // one, but a game that goes on playing would keep it until the next.
    static void expectNoReplacementLeft()
    {
        EXPECT_FALSE(std::filesystem::exists(replacementPath(gProfilesPath))) << "beside the file";
    }

    // What the next start finds after a stop at the step: only the
    // folder's flush comes after the rename.
    const Content& afterStopAt(ReplaceStep step) const
    {
        return step == ReplaceStep::FOLDER_FLUSH ? after : before;
    }

    Content before, after;
};

// In the child: writing past `bytes` into any file ends the process, the
// shell's `ulimit -f` with SIGXFSZ at its default.
void endProcessPast(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void runInChild(const Write& write)
{
    CProfileStore store;
    store.open();
    write.run(store);
}

} // namespace

// The store keeps the change the disk refused, says that nothing is saved,
// and puts it on the disk once the disk takes writes again.
TEST_F(ProfileSaveFault, AWriteFailingAtAnyByteOrStepLeavesTheFileAsItWasUntilTheDiskTakesIt)
{
    auto expectKeptUntilWritten = [&](CProfileStore& store, const Content& found) {
        EXPECT_FALSE(store.saving());
        expectNoReplacementLeft();
        expectStartFinds(found);
        EXPECT_TRUE(store.writeUnsaved());
        EXPECT_TRUE(store.saving());
        expectStartFinds(after);
    };
    forEveryStop(
        [&](const Write& write, std::size_t byte) {
            CProfileStore store;
            store.open();
            {
                FileSizeLimit full(byte);
                EXPECT_TRUE(write.run(store));
            }
            expectKeptUntilWritten(store, before);
        },
        [&](const Write& write, ReplaceStep step) {
            CProfileStore store;
            store.open();
            gReplaceStepHook = [step](ReplaceStep now) { return now != step; };
            EXPECT_TRUE(write.run(store));
            gReplaceStepHook = nullptr;
            expectKeptUntilWritten(store, afterStopAt(step));
            if (!isFlush(step))
                return;
            SCOPED_TRACE("the flush itself failing");
            writeFileBytes(gProfilesPath, before.bytes);
            CProfileStore flushing;
            flushing.open();
            failFlushOf(step);
            EXPECT_TRUE(write.run(flushing));
            gFlushHook = nullptr;
            expectKeptUntilWritten(flushing, afterStopAt(step));
        });
}

TEST_F(ProfileSaveFault, AWriteKilledAtAnyByteOrStepLeavesTheOldFileOrTheNew)
{
    const std::string leftover = replacementPath(gProfilesPath);
    forEveryStop(
        [&](const Write& write, std::size_t byte) {
            int ended = inChildProcess([&] {
                endProcessPast(byte);
                runInChild(write);
            });
            ASSERT_EQ(ended, 128 + SIGXFSZ);
            ASSERT_TRUE(std::filesystem::exists(leftover)) << "killed while writing the new file";
            EXPECT_EQ(std::filesystem::file_size(leftover), byte);
            expectStartFinds(before);
        },
        [&](const Write& write, ReplaceStep step) {
            int ended = inChildProcess([&] {
                gReplaceStepHook = [step](ReplaceStep now) {
                    if (now == step)
                        ::raise(SIGKILL);
                    return true;
                };
                runInChild(write);
            });
            ASSERT_EQ(ended, 128 + SIGKILL);
            expectStartFinds(afterStopAt(step));
        });
}

// A second copy of the game killed while it wrote leaves its replacement
// beside the file of a game still running, which cleared that name only at
// its start: its next write goes through over it and takes it away.
TEST_F(ProfileSaveFault, AWriteGoesThroughOverTheReplacementOfACrashedCopy)
{
    const std::string leftover = replacementPath(gProfilesPath);
    for (const Write& write : WRITES) {
        SCOPED_TRACE(write.what);
        takeAfter(write);
        CProfileStore store;
        store.open();
        int ended = inChildProcess([&] {
            endProcessPast(after.bytes.size() / 2);
            runInChild(write);
        });
        ASSERT_EQ(ended, 128 + SIGXFSZ);
        ASSERT_TRUE(std::filesystem::exists(leftover));
        EXPECT_TRUE(write.run(store));
        EXPECT_FALSE(std::filesystem::exists(leftover));
        expectStartFinds(after);
    }
}
