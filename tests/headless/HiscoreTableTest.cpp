// The service's hiscore table: submissions that arrive together share one
// commit, each is acknowledged only once it is committed to the database
// at its path, and none is committed after its deadline; pages are read
// off the server threads, and a read that cannot be done in time is
// answered unread.

#include "HiscoreTable.h"
#include "ServiceLimits.h"
#include "tests/support/Patience.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WalReadLocks.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const std::string INSTALLATION(32, 'a');
const Clock::time_point NO_HURRY = Clock::now() + std::chrono::hours(1);

// The lines a table logs.
class LogLines {
public:
    CHiscoreTable::Log log()
    {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(line);
        };
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

// Whether the table says it stored the row, once it says.
bool stored(CHiscoreTable& table, const std::string& name, long long score)
{
    std::promise<bool> told;
    table.add({name, score, ""}, INSTALLATION, NO_HURRY, [&](bool committed) { told.set_value(committed); });
    return told.get_future().get();
}

// The names on the page, best first, as the table's reader reads them.
std::vector<std::string> pageNames(CHiscoreTable& table)
{
    std::promise<std::vector<std::string>> told;
    table.best(100, NO_HURRY, [&](bool read, const std::vector<CHiscoreRow>& rows) {
        std::vector<std::string> names;
        for (const CHiscoreRow& row : rows)
            names.push_back(row.name);
        told.set_value(read ? names : std::vector<std::string>{"<unread>"});
    });
    return told.get_future().get();
}

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Another connection to the database in the midst of its own write, so
// that nothing else commits until it ends; null when it could not begin.
sqlite3* otherWriter(const std::string& path)
{
    sqlite3* other = nullptr;
    if (sqlite3_open(path.c_str(), &other) == SQLITE_OK && run(other, "BEGIN IMMEDIATE"))
        return other;
    sqlite3_close(other);
    return nullptr;
}

} // namespace

TEST(HiscoreTable, SubmissionsAreAcknowledgedOnlyOnceCommitted)
{
    const int submissions = 50;
    // Made before the table, which may still answer into them as it closes.
    std::atomic<int> stored{0}, failed{0};
    std::string path = makeScratchDir("HiscoreTableAcknowledges") + "hiscores.sqlite";
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());

    sqlite3* other = otherWriter(path);
    ASSERT_TRUE(other);
    for (int i = 0; i < submissions; i++)
        table.add({"P" + std::to_string(i), i, ""}, INSTALLATION, NO_HURRY,
                  [&](bool committed) { ++(committed ? stored : failed); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(stored + failed, 0) << "acknowledged before its commit";
    EXPECT_TRUE(pageNames(table).empty());

    ASSERT_TRUE(run(other, "COMMIT"));
    waitUntil([&] { return stored + failed == submissions; });
    EXPECT_EQ(stored, submissions);
    EXPECT_EQ(pageNames(table).size(), size_t(submissions));
    EXPECT_TRUE(log.taken().empty());

    // Pages read beside the writer: the database keeps a write-ahead log.
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(other);
}

// A submission whose connection has given up while another writer held
// the database is not committed once the lock comes free, even in the
// same commit as one that can still wait.
TEST(HiscoreTable, ARowPastItsDeadlineBeforeItsCommitBeginsIsNeverCommitted)
{
    std::promise<bool> late, patient;
    std::string path = makeScratchDir("HiscoreTableDeadline") + "hiscores.sqlite";
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    sqlite3* other = otherWriter(path);
    ASSERT_TRUE(other);

    Clock::time_point soon = Clock::now() + std::chrono::milliseconds(300);
    table.add({"Late", 2, ""}, INSTALLATION, soon, [&](bool committed) { late.set_value(committed); });
    table.add({"Patient", 1, ""}, INSTALLATION, NO_HURRY, [&](bool committed) { patient.set_value(committed); });
    std::this_thread::sleep_until(soon);
    ASSERT_TRUE(run(other, "COMMIT"));
    sqlite3_close(other);

    EXPECT_FALSE(late.get_future().get());
    EXPECT_TRUE(patient.get_future().get());
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"Patient"});
}

// A database or its log deleted under the running table, or another
// database renamed over it (alone, or with its log, as a copy of a
// database in use is): the batch committed into the file that is gone is
// not stored, the operator is told once each time, and later rows go to
// the database at the path, beside what it held, and outlive a restart.
TEST(HiscoreTable, ADatabaseDeletedOrReplacedIsOpenedAgainForLaterRows)
{
    std::string dir = makeScratchDir("HiscoreTableMoved");
    std::string path = dir + "hiscores.sqlite";
    std::string spare = dir + "spare.sqlite";
    std::string copy = dir + "copy.sqlite";
    LogLines ignored;
    {
        CHiscoreTable other;
        other.open(spare, ignored.log());
        ASSERT_TRUE(stored(other, "Restored", 500));
    }
    {
        CHiscoreTable other;
        other.open(spare, ignored.log());
        ASSERT_TRUE(stored(other, "Logged", 450));
        std::filesystem::copy_file(spare, copy);
        std::filesystem::copy_file(spare + "-wal", copy + "-wal");
    }
    struct Case {
        std::string fault;
        std::function<void()> apply;
        std::vector<std::string> page;
    };
    const Case cases[] = {
        // What the log that is gone held goes into the database beside
        // it: the rows acknowledged before, and the batch just told that
        // it is not stored as well.
        {"log deleted", [&] { std::filesystem::remove(path + "-wal"); },
         {"Lost log deleted", "Kept log deleted", "First"}},
        {"deleted",
         [&] {
             for (const char* suffix : {"", "-wal", "-shm"})
                 std::filesystem::remove(path + suffix);
         },
         {"Kept deleted"}},
        {"replaced", [&] { std::filesystem::rename(spare, path); }, {"Restored", "Logged", "Kept replaced"}},
        {"replaced with its log",
         [&] {
             std::filesystem::rename(copy, path);
             std::filesystem::rename(copy + "-wal", path + "-wal");
         },
         {"Restored", "Logged", "Kept replaced with its log"}},
    };

    LogLines log;
    {
        CHiscoreTable table;
        table.open(path, log.log());
        ASSERT_TRUE(stored(table, "First", 100));
        std::size_t told = 0;
        for (const Case& c : cases) {
            c.apply();
            EXPECT_FALSE(stored(table, "Lost " + c.fault, 999)) << c.fault;
            std::vector<std::string> lines = log.taken();
            ASSERT_EQ(lines.size(), ++told) << c.fault;
            EXPECT_NE(lines.back().find(path + " was deleted or replaced"), std::string::npos) << lines.back();
            EXPECT_TRUE(stored(table, "Kept " + c.fault, 400)) << c.fault;
            EXPECT_EQ(pageNames(table), c.page) << c.fault;
        }
        EXPECT_EQ(log.taken().size(), told) << "told once each time";
    }
    CHiscoreTable restarted;
    restarted.open(path, log.log());
    EXPECT_EQ(pageNames(restarted), cases[3].page);
}

// The reader waits inside SQLite while another holds the read locks: the
// reads past its queue are answered unread at once, the ones whose
// deadline has passed by the time it gets to them unread as well, and
// the others with the rows once the locks are gone.
TEST(HiscoreTable, PageReadsPastTheQueueOrTheirDeadlineAreAnsweredUnread)
{
    struct Outcome {
        bool told = false, read = false;
        std::size_t rows = 0;
    };
    const int reads = int(MAX_WAITING_PAGE_READS) + 10;
    const int hurried = int(MAX_WAITING_PAGE_READS) / 2;
    // Made before the table, which may still answer into them as it closes.
    std::vector<Outcome> outcomes(reads);
    Outcome latecomers[2];
    int told = 0;
    std::mutex lock;
    std::condition_variable answered;
    std::string path = makeScratchDir("HiscoreTableBlockedReader") + "hiscores.sqlite";
    WalReadLocks locks(path);
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    ASSERT_TRUE(stored(table, "Ann", 10));
    ASSERT_TRUE(locks.hold());

    Clock::time_point soon = Clock::now() + std::chrono::milliseconds(300);
    for (int i = 0; i < reads; i++)
        table.best(100, i < hurried ? soon : NO_HURRY, [&, i](bool read, const std::vector<CHiscoreRow>& rows) {
            std::lock_guard<std::mutex> guard(lock);
            outcomes[i] = {true, read, rows.size()};
            ++told;
            answered.notify_all();
        });
    // The reader takes one off the queue at some point among these calls
    // and waits with it: the queue holds the first ones and one more at
    // most, and nothing it holds is answered yet.
    std::vector<bool> atOnce(reads);
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_GE(told, reads - int(MAX_WAITING_PAGE_READS) - 1);
        EXPECT_LE(told, reads - int(MAX_WAITING_PAGE_READS));
        for (int i = 0; i < reads; i++) {
            atOnce[i] = outcomes[i].told;
            EXPECT_FALSE(atOnce[i] && i < int(MAX_WAITING_PAGE_READS)) << i;
            EXPECT_FALSE(outcomes[i].read) << i;
        }
    }

    // Past their deadline, the hurried reads give up their places in the
    // full queue (it has one place free at most) to newcomers, which are
    // read once the disk lets them.
    std::this_thread::sleep_until(soon);
    for (Outcome& latecomer : latecomers)
        table.best(100, NO_HURRY, [&](bool read, const std::vector<CHiscoreRow>& rows) {
            std::lock_guard<std::mutex> guard(lock);
            latecomer = {true, read, rows.size()};
            ++told;
            answered.notify_all();
        });
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const Outcome& latecomer : latecomers)
            EXPECT_FALSE(latecomer.told) << "turned away by reads past their deadline";
    }
    ASSERT_TRUE(locks.release());
    {
        std::unique_lock<std::mutex> guard(lock);
        answered.wait_for(guard, std::chrono::seconds(20), [&] { return told == reads + 2; });
        for (const Outcome& latecomer : latecomers)
            EXPECT_TRUE(latecomer.read);
        for (int i = 0; i < reads; i++) {
            EXPECT_TRUE(outcomes[i].told) << i;
            EXPECT_EQ(outcomes[i].read, !atOnce[i] && i >= hurried) << i;
            EXPECT_EQ(outcomes[i].rows, outcomes[i].read ? 1u : 0u) << i;
        }
    }
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"Ann"});
}
