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
#include <cstdint>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const std::string INSTALLATION(32, 'a');
const Clock::time_point NO_HURRY = Clock::now() + std::chrono::hours(1);

// The lines a table logs. A line that holds the text the log is held at
// keeps the thread that logs it (the writer's, or the reader's) there until
// the test lets it go, or for all of the test's patience at most.
class LogLines {
public:
    CHiscoreTable::Log log()
    {
        return [this](const std::string& line) {
            std::unique_lock<std::mutex> guard(lock);
            lines.push_back(line);
            bool holds = !heldAt.empty() && line.find(heldAt) != std::string::npos;
            held = held || holds;
            changed.notify_all();
            changed.wait_for(guard, PATIENCE, [&] { return !holds || heldAt.empty(); });
        };
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    // The lines once there are at least `count`, or once the test's
    // patience is out.
    std::vector<std::string> once(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, PATIENCE, [&] { return lines.size() >= count; });
        return lines;
    }
    void holdAt(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        heldAt = text;
    }
    // Whether a line is held, once one is.
    bool isHeld()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, PATIENCE, [&] { return held; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> guard(lock);
        heldAt.clear();
        changed.notify_all();
    }

private:
    static constexpr auto PATIENCE = std::chrono::milliseconds(PATIENCE_MS);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::string heldAt;
    bool held = false;
};

// Whether the table says it stored the row, once it says.
bool stored(CHiscoreTable& table, const std::string& name, long long score)
{
    std::promise<bool> told;
    table.add({name, score, ""}, INSTALLATION, NO_HURRY,
              [&](EStored committed) { told.set_value(committed == EStored::STORED); });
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

// The rows of the database at `path`, counted by a connection of its own.
long long rowsIn(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* count = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM hiscores", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` over the file at `path` in place, as cp does: the same
// file, cut short and written again.
void writeOver(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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
                  [&](EStored committed) { ++(committed == EStored::STORED ? stored : failed); });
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
    std::promise<EStored> late, patient;
    std::string path = makeScratchDir("HiscoreTableDeadline") + "hiscores.sqlite";
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    sqlite3* other = otherWriter(path);
    ASSERT_TRUE(other);

    Clock::time_point soon = Clock::now() + std::chrono::milliseconds(300);
    table.add({"Late", 2, ""}, INSTALLATION, soon, [&](EStored committed) { late.set_value(committed); });
    table.add({"Patient", 1, ""}, INSTALLATION, NO_HURRY, [&](EStored committed) { patient.set_value(committed); });
    std::this_thread::sleep_until(soon);
    ASSERT_TRUE(run(other, "COMMIT"));
    sqlite3_close(other);

    EXPECT_EQ(late.get_future().get(), EStored::NOT_STORED);
    EXPECT_EQ(patient.get_future().get(), EStored::STORED);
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

// The reader waits inside SQLite while another holds the read locks. Once
// it has been on that read for a while, its queue takes no more than its
// share and the reads past it are answered unread at once; the reads whose
// deadline has passed by the time it gets to them are answered unread as
// well, and the others with the rows once the locks are gone.
TEST(HiscoreTable, PageReadsPastAStalledReadersQueueOrTheirDeadlineAreAnsweredUnread)
{
    struct Outcome {
        bool told = false, read = false;
        std::size_t rows = 0;
    };
    // What the queue holds and the read the reader is on.
    const std::size_t held = MAX_WAITING_PAGE_READS + 1;
    const std::size_t hurried = MAX_WAITING_PAGE_READS / 2;
    const std::size_t pastQueue = 10;
    // Made before the table, which may still answer into them as it closes.
    std::vector<Outcome> outcomes(held + 1 + pastQueue);
    Outcome latecomers[2];
    std::size_t told = 0;
    std::mutex lock;
    std::condition_variable answered;
    std::string path = makeScratchDir("HiscoreTableBlockedReader") + "hiscores.sqlite";
    WalReadLocks locks(path);
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    ASSERT_TRUE(stored(table, "Ann", 10));
    ASSERT_TRUE(locks.hold());

    auto tell = [&](Outcome& outcome) {
        return [&](bool read, const std::vector<CHiscoreRow>& rows) {
            std::lock_guard<std::mutex> guard(lock);
            outcome = {true, read, rows.size()};
            ++told;
            answered.notify_all();
        };
    };
    auto toldAtOnce = [&](const Outcome& outcome) {
        std::lock_guard<std::mutex> guard(lock);
        return outcome.told;
    };
    // Reads go in one at a time until the reader has been on its first
    // long enough and the queue is full: the read after that is turned
    // away at once.
    Clock::time_point soon = Clock::now() + std::chrono::seconds(3);
    std::size_t sent = 0;
    while (sent < held + 1) {
        table.best(100, sent < hurried ? soon : NO_HURRY, tell(outcomes[sent]));
        if (toldAtOnce(outcomes[sent++]))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(sent, held + 1) << "turned away before the queue was full, or never";
    for (std::size_t i = held + 1; i < outcomes.size(); i++) {
        table.best(100, NO_HURRY, tell(outcomes[i]));
        EXPECT_TRUE(toldAtOnce(outcomes[i])) << i;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(told, 1 + pastQueue);
        for (std::size_t i = 0; i < outcomes.size(); i++)
            EXPECT_FALSE(outcomes[i].read) << i;
    }

    // Past their deadline, the hurried reads give up their places in the
    // full queue to newcomers, which are read once the disk lets them.
    std::this_thread::sleep_until(soon);
    for (Outcome& latecomer : latecomers) {
        table.best(100, NO_HURRY, tell(latecomer));
        EXPECT_FALSE(toldAtOnce(latecomer)) << "turned away by reads past their deadline";
    }
    ASSERT_TRUE(locks.release());
    {
        std::unique_lock<std::mutex> guard(lock);
        answered.wait_for(guard, std::chrono::seconds(20), [&] { return told == outcomes.size() + 2; });
        for (const Outcome& latecomer : latecomers)
            EXPECT_TRUE(latecomer.read);
        for (std::size_t i = 0; i < outcomes.size(); i++) {
            EXPECT_TRUE(outcomes[i].told) << i;
            EXPECT_EQ(outcomes[i].read, i >= hurried && i < held) << i;
            EXPECT_EQ(outcomes[i].rows, outcomes[i].read ? 1u : 0u) << i;
        }
    }
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"Ann"});

    // The operator hears of the stall once as it begins and once as it
    // ends (by the stop at the latest), with the pages it turned away.
    table.close();
    std::vector<std::string> lines = log.taken();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "pages are answered that the hiscores are unavailable: a read of " + path +
                            " is stalled (a stalled disk?)");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(" after ")), "reads of " + path + " move again");
    EXPECT_NE(lines[1].find("; pages turned away: " + std::to_string(1 + pastQueue)), std::string::npos) << lines[1];
}

// Every game told that it is stored is a row of its own, however like
// another it is, in the same commit or a later one; and a table that an
// earlier build made (with its index of the games of each installation)
// opens as it is and takes them all the same.
TEST(HiscoreTable, EveryGameToldStoredIsARowOfItsOwn)
{
    struct Game {
        CHiscoreRow row;
        std::string installation;
    };
    const Game games[] = {
        {{"Ann", 100, "1"}, INSTALLATION},       {{"Bo", 100, "1"}, INSTALLATION},
        {{"Ann", 101, "1"}, INSTALLATION},       {{"Ann", 100, "1,2"}, INSTALLATION},
        {{"Ann", 100, "1"}, std::string(32, 'b')},
    };
    const std::size_t sends = 3 * std::size(games);
    // Made before the table, which may still answer into them as it closes.
    std::atomic<std::size_t> storedNow{0}, told{0};
    std::string path = makeScratchDir("HiscoreTableEveryGame") + "hiscores.sqlite";
    sqlite3* earlier = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &earlier), SQLITE_OK);
    ASSERT_TRUE(run(earlier, ("PRAGMA journal_mode = WAL;"
                              "CREATE TABLE hiscores (id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                              " score INTEGER NOT NULL, awards TEXT NOT NULL, installation TEXT NOT NULL,"
                              " submitted INTEGER NOT NULL);"
                              "CREATE INDEX hiscores_rank ON hiscores (score DESC, id);"
                              "CREATE INDEX hiscores_game ON hiscores (installation, score);"
                              "INSERT INTO hiscores (name, score, awards, installation, submitted)"
                              " VALUES ('Ann', 100, '1', '" + INSTALLATION + "', 1)").c_str()));
    sqlite3_close(earlier);
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    auto send = [&](const Game& game) {
        table.add(game.row, game.installation, NO_HURRY, [&](EStored outcome) {
            storedNow += outcome == EStored::STORED;
            ++told;
        });
    };

    // Each twice in one commit, held back until another writer is done.
    sqlite3* other = otherWriter(path);
    ASSERT_TRUE(other);
    for (const Game& game : games) {
        send(game);
        send(game);
    }
    ASSERT_TRUE(run(other, "COMMIT"));
    sqlite3_close(other);
    for (int i = 0; i < 1000 && told < 2 * std::size(games); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Then each again in a commit of its own.
    for (const Game& game : games) {
        std::size_t before = told;
        send(game);
        for (int i = 0; i < 1000 && told == before; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(told, sends);
    EXPECT_EQ(storedNow, sends);
    EXPECT_EQ(rowsIn(path), 1 + (long long)sends);
    EXPECT_EQ(pageNames(table).size(), 1 + sends);
    EXPECT_TRUE(log.taken().empty());
}

// Rows that wait while another writer holds the database are committed
// in batches of at most MAX_ROWS_PER_COMMIT once it lets go: each is told
// after its own batch's commit, when the rows of later batches are not in
// the table yet.
TEST(HiscoreTable, RowsPastOneCommitsShareAreCommittedInAnother)
{
    const std::size_t rows = MAX_ROWS_PER_COMMIT + MAX_ROWS_PER_COMMIT / 2;
    std::string path = makeScratchDir("HiscoreTableBatches") + "hiscores.sqlite";
    // What each row saw in the table as it was told: made before the
    // table, which may still answer into it as it closes.
    std::vector<long long> seen(rows, -1);
    std::atomic<std::size_t> told{0};
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    sqlite3* other = otherWriter(path);
    ASSERT_TRUE(other);
    for (std::size_t i = 0; i < rows; i++)
        table.add({"P" + std::to_string(i), static_cast<long long>(i), ""}, INSTALLATION, NO_HURRY, [&, i](EStored outcome) {
            seen[i] = outcome == EStored::STORED ? rowsIn(path) : -1;
            ++told;
        });
    ASSERT_TRUE(run(other, "COMMIT"));
    sqlite3_close(other);
    for (int i = 0; i < 3000 && told < rows; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(told, rows);

    // The rows in the table as each batch was told tell the batches apart.
    std::vector<long long> batchEnds;
    for (long long count : seen) {
        ASSERT_GT(count, 0) << "a row not stored";
        if (batchEnds.empty() || count != batchEnds.back())
            batchEnds.push_back(count);
    }
    EXPECT_EQ(batchEnds.back(), (long long)rows);
    EXPECT_GE(batchEnds.size(), 2u);
    for (std::size_t i = 0; i < batchEnds.size(); i++)
        EXPECT_LE(batchEnds[i] - (i ? batchEnds[i - 1] : 0), (long long)MAX_ROWS_PER_COMMIT) << "batch " << i;
}

// A table made by another program whose columns may hold NULL: its rows
// are read with empty text where it holds none.
TEST(HiscoreTable, ANullTextReadsAsEmpty)
{
    std::string path = makeScratchDir("HiscoreTableNullText") + "hiscores.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_TRUE(run(db, "CREATE TABLE hiscores (id INTEGER PRIMARY KEY, name TEXT, score INTEGER, awards TEXT,"
                        " installation TEXT, submitted INTEGER);"
                        "INSERT INTO hiscores (name, score, awards) VALUES (NULL, 10, NULL), ('Bo', 5, '1')"));
    sqlite3_close(db);
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    std::promise<std::vector<CHiscoreRow>> told;
    table.best(100, NO_HURRY, [&](bool read, const std::vector<CHiscoreRow>& rows) {
        told.set_value(read ? rows : std::vector<CHiscoreRow>{{"<unread>", 0, ""}});
    });
    std::vector<CHiscoreRow> rows = told.get_future().get();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name + "|" + std::to_string(rows[0].score) + "|" + rows[0].awards, "|10|");
    EXPECT_EQ(rows[1].name, "Bo");
    EXPECT_TRUE(log.taken().empty());
}

namespace {

// Stores `count` rows, each told before the next batch.
void storeMany(CHiscoreTable& table, int count)
{
    std::atomic<int> told{0};
    std::promise<void> all;
    for (int i = 0; i < count; i++)
        table.add({"Row" + std::to_string(i), i, ""}, INSTALLATION, NO_HURRY, [&](EStored) {
            if (++told == count)
                all.set_value();
        });
    all.get_future().wait();
}

// A table at `path` with `count` rows, closed again.
void closedWithRows(const std::string& path, int count)
{
    LogLines ignored;
    CHiscoreTable table;
    table.open(path, ignored.log());
    storeMany(table, count);
}

// The files set aside beside `path`: the database first.
std::vector<std::string> setAsideBeside(const std::string& path)
{
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().string().rfind(path + ".damaged-", 0) == 0)
            aside.push_back(entry.path());
    std::sort(aside.begin(), aside.end());
    return aside;
}

// The name a line of the table's log says a database was set aside as.
std::string asideNamedIn(const std::string& line)
{
    const std::string before = "set aside whole as ", after = ", and a new hiscore table made";
    std::size_t start = line.find(before);
    if (start == std::string::npos)
        return "";
    start += before.size();
    return line.substr(start, line.find(after, start) - start);
}

// Writes over the head of every page in the write-ahead log at `path` but
// those of the database's first page, which says what the file is: the
// frames stay whole, and a read that takes a page from the log finds it
// damaged.
void damageLoggedPages(const std::string& path)
{
    const std::size_t logHeader = 32, frameHeader = 24;
    std::string bytes = bytesOf(path);
    auto number = [&bytes](std::size_t at) {
        return std::size_t(std::uint8_t(bytes[at])) << 24 | std::size_t(std::uint8_t(bytes[at + 1])) << 16 |
               std::size_t(std::uint8_t(bytes[at + 2])) << 8 | std::size_t(std::uint8_t(bytes[at + 3]));
    };
    const std::size_t pageSize = number(8);
    for (std::size_t frame = logHeader; frame + frameHeader + pageSize <= bytes.size(); frame += frameHeader + pageSize)
        if (number(frame) > 1)
            bytes.replace(frame + frameHeader, 100, 100, '\xff');
    writeOver(path, bytes);
}

} // namespace

// A database damaged while the service was down, inside its pages or in a
// record, is found as the table opens: it is said in one line and set
// aside as it is, a new table takes the submissions, and a restart opens
// that one. A file whose header is no database's is refused instead, left
// where it is, and nothing is stored.
TEST(HiscoreTable, ADamagedDatabaseIsSetAsideWholeAndANewTableMade)
{
    struct Case {
        std::string damage;
        std::function<void(std::string&)> apply;
        bool setAside;
        std::string line;
    };
    const std::size_t PAGE = 4096;
    const Case cases[] = {
        // 100 bytes over the head of the table's first page.
        {"a page", [&](std::string& bytes) { for (std::size_t i = 0; i < 100; i++) bytes[PAGE + i] = char(i * 37 + 11); },
         true, "Page 2: btreeInitPage() returns error code 11"},
        // A record's awards said to be NULL: its row reads, but breaks a
        // constraint.
        {"a record",
         [&](std::string& bytes) {
             std::size_t name = bytes.find("Ann");
             ASSERT_NE(name, std::string::npos);
             bytes[name - 3] = 10;
         },
         true, "NULL value in hiscores.awards"},
        {"the header", [&](std::string& bytes) { bytes.replace(0, 16, 16, 'x'); }, false,
         "file is not a database; submissions are not stored until it opens"},
    };
    for (const Case& c : cases) {
        std::string dir = makeScratchDir("HiscoreTableDamaged");
        std::string path = dir + "hiscores.sqlite";
        {
            LogLines ignored;
            CHiscoreTable table;
            table.open(path, ignored.log());
            ASSERT_TRUE(stored(table, "Bo", 90));
            ASSERT_TRUE(stored(table, "Ann", 100));
        }
        std::string damaged = bytesOf(path);
        c.apply(damaged);
        writeOver(path, damaged);

        LogLines log;
        {
            CHiscoreTable table;
            table.open(path, log.log());
            std::vector<std::string> lines = log.taken();
            ASSERT_EQ(lines.size(), 1u) << c.damage;
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
            EXPECT_EQ(stored(table, "Cy", 80), c.setAside) << c.damage;
            EXPECT_EQ(log.taken().size(), c.setAside ? 1u : 2u) << c.damage;
        }
        std::vector<std::string> aside = setAsideBeside(path);
        if (!c.setAside) {
            EXPECT_TRUE(aside.empty()) << c.damage;
            EXPECT_EQ(bytesOf(path), damaged) << "left as it was";
            continue;
        }
        // The log and shared memory that opening it made go with it.
        ASSERT_EQ(aside, (std::vector<std::string>{aside[0], aside[0] + "-shm", aside[0] + "-wal"})) << c.damage;
        EXPECT_EQ(log.taken()[0], path + " is damaged (" + c.line + "): set aside whole as " + aside[0] +
                                      ", and a new hiscore table made");
        EXPECT_EQ(bytesOf(aside[0]), damaged) << "set aside as it was";
        CHiscoreTable restarted;
        restarted.open(path, log.log());
        EXPECT_EQ(pageNames(restarted), std::vector<std::string>{"Cy"}) << c.damage;
    }
}

// A damaged database set aside in a second in which others were set aside
// already takes a name of its own, and each copy set aside before stays as
// it was. The set-asides here may come in any second of the test's
// patience, so a copy set aside before waits under the name of each; the
// two set aside here may fall in one second too.
TEST(HiscoreTable, ACopySetAsideInTheSecondOfAnotherTakesANameOfItsOwn)
{
    std::string path = makeScratchDir("HiscoreTableSetAsideTwice") + "hiscores.sqlite";
    closedWithRows(path, 2);
    const std::string healthy = bytesOf(path);
    std::vector<std::string> before;
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now - 1; second <= now + PATIENCE_MS / 1000; second++) {
        std::tm utc = {};
        ::gmtime_r(&second, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
        before.push_back(path + ".damaged-" + stamp);
        writeOver(before.back(), before.back());
    }
    struct Copy {
        std::string name, bytes;
    };
    std::vector<Copy> copies;
    for (int copy = 0; copy < 2; copy++) {
        // The damage of "a page" above, and a mark of the copy after it.
        std::string damaged = healthy;
        for (std::size_t i = 0; i < 100; i++)
            damaged[4096 + i] = char(i * 37 + 11);
        damaged[4096 + 100] = char('0' + copy);
        writeOver(path, damaged);
        LogLines log;
        {
            CHiscoreTable table;
            table.open(path, log.log());
        }
        std::vector<std::string> lines = log.taken();
        ASSERT_EQ(lines.size(), 1u);
        copies.push_back({asideNamedIn(lines[0]), damaged});
        EXPECT_EQ(copies.back().name.rfind(path + ".damaged-", 0), 0u) << lines[0];
    }
    for (const std::string& name : before)
        EXPECT_EQ(bytesOf(name), name) << "written over";
    EXPECT_NE(copies[0].name, copies[1].name);
    for (const Copy& copy : copies)
        EXPECT_TRUE(bytesOf(copy.name) == copy.bytes) << copy.name << " written over by a later copy";
}

// The database file written over in place while the table runs (an older
// copy put back with cp, the same file as before) is seen before the next
// submission is written into it: the connections open it afresh and check
// it. Touched only, it passes and is used on; an older copy under the live
// log fails, and is set aside with that log and its shared memory, and
// the submission goes into a new table.
TEST(HiscoreTable, ADatabaseWrittenOverInPlaceIsCheckedBeforeItIsWrittenAgain)
{
    std::string path = makeScratchDir("HiscoreTableWrittenOver") + "hiscores.sqlite";
    LogLines ignored;
    {
        CHiscoreTable table;
        table.open(path, ignored.log());
        ASSERT_TRUE(stored(table, "Old", 1));
    }
    std::string older = bytesOf(path);
    // Rows enough for pages the older copy does not have.
    closedWithRows(path, 300);
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    ASSERT_TRUE(stored(table, "Live", 500));

    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
    EXPECT_TRUE(stored(table, "Touched", 400));
    EXPECT_EQ(log.taken(),
              std::vector<std::string>{path + " was written by another process; it passes its check and is used on"});

    writeOver(path, older);
    EXPECT_TRUE(stored(table, "After", 300));
    std::vector<std::string> lines = log.taken();
    std::vector<std::string> aside = setAsideBeside(path);
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_EQ(aside, (std::vector<std::string>{aside[0], aside[0] + "-shm", aside[0] + "-wal"}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, lines[1].find(" (")), path + " was written by another process and is damaged");
    EXPECT_NE(lines[1].find("): set aside whole as " + aside[0] + ", and a new hiscore table made"), std::string::npos)
        << lines[1];
    EXPECT_EQ(bytesOf(aside[0]), older);
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"After"});
}

// Damage that a page's read meets while the table runs is said at once,
// and the database set aside, without waiting for a submission to find it.
TEST(HiscoreTable, DamageThatAReadMeetsIsSaidAndSetAsideAtOnce)
{
    std::string path = makeScratchDir("HiscoreTableDamageRead") + "hiscores.sqlite";
    closedWithRows(path, 300);
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    // The reader has read nothing yet: the table's first page, which every
    // row is found through, comes from the file.
    std::string bytes = bytesOf(path);
    bytes.replace(4096, 100, 100, '\xff');
    writeOver(path, bytes);
    // Held once the files are moved and before the new table is made: a
    // page asked for then waits for the new table, and finds it empty.
    log.holdAt(": set aside whole as ");
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"<unread>"});
    ASSERT_TRUE(log.isHeld());
    std::future<std::vector<std::string>> page = std::async(std::launch::async, [&] { return pageNames(table); });
    // Time for a page that does not wait to be answered before the new
    // table comes; one that waits is not hurried by it.
    page.wait_for(std::chrono::milliseconds(100));
    log.letGo();
    EXPECT_EQ(page.get(), std::vector<std::string>{});
    std::vector<std::string> lines = log.taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find(": set aside")),
              path + " is damaged (database disk image is malformed)");
    EXPECT_EQ(setAsideBeside(path).size(), 3u);
    EXPECT_TRUE(stored(table, "New", 1));
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"New"});
}

// Another process's write that lands after a batch was looked at and
// before its log is copied into the database (here: the file touched as
// the batch is told) is not taken for the copy's own: it is checked before
// the next submission is written, as any other is.
TEST(HiscoreTable, AWriteBeforeTheLogIsCopiedIsCheckedAsAnyOther)
{
    std::string path = makeScratchDir("HiscoreTableWriteBeforeCopy") + "hiscores.sqlite";
    // More pages than the log holds before they are copied into the
    // database: the copy follows this row's commit.
    const std::string longName(6 << 20, 'n');
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    std::promise<bool> told;
    table.add({longName, 1, ""}, INSTALLATION, NO_HURRY, [&](EStored outcome) {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
        told.set_value(outcome == EStored::STORED);
    });
    ASSERT_TRUE(told.get_future().get());
    EXPECT_TRUE(stored(table, "Next", 2));
    ASSERT_GE(std::filesystem::file_size(path), longName.size()) << "the log was not copied into the database";
    EXPECT_EQ(log.taken(),
              std::vector<std::string>{path + " was written by another process; it passes its check and is used on"});
    EXPECT_EQ(pageNames(table), (std::vector<std::string>{"Next", longName}));
}

// Damage that a page's read meets once the writer has made sure of the
// database for its next write (here: while it says that the database,
// written by another process, passes its check) is seen to before that
// write: the database is set aside, and the submission goes into the new
// table, not into the damaged one.
TEST(HiscoreTable, DamageThatAReadMeetsIsSetAsideBeforeTheNextWrite)
{
    std::string path = makeScratchDir("HiscoreTableDamageBeforeWrite") + "hiscores.sqlite";
    // Made before the table, which may still answer into it as it closes.
    std::promise<EStored> told;
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    // Its pages are in the log.
    ASSERT_TRUE(stored(table, "Ann", 10));
    log.holdAt(" passes its check and is used on");
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
    table.add({"Bo", 5, ""}, INSTALLATION, NO_HURRY, [&](EStored outcome) { told.set_value(outcome); });
    EXPECT_TRUE(log.isHeld());
    damageLoggedPages(path + "-wal");
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"<unread>"});
    log.letGo();

    EXPECT_EQ(told.get_future().get(), EStored::STORED);
    std::vector<std::string> lines = log.taken();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], path + " is damaged (database disk image is malformed): set aside whole as " +
                            asideNamedIn(lines[1]) + ", and a new hiscore table made");
    EXPECT_EQ(setAsideBeside(path).size(), 3u);
    EXPECT_EQ(pageNames(table), std::vector<std::string>{"Bo"});
}

namespace {

// Makes the VFS named the default for the databases opened while it lives.
class DefaultVfs {
public:
    explicit DefaultVfs(const char* name) { sqlite3_vfs_register(sqlite3_vfs_find(name), 1); }
    ~DefaultVfs() { sqlite3_vfs_register(sqlite3_vfs_find("unix"), 1); }
    DefaultVfs(const DefaultVfs&) = delete;
    DefaultVfs& operator=(const DefaultVfs&) = delete;
};

} // namespace

// A database that cannot keep a write-ahead log (here: on files that have
// no shared memory) stays in its journal mode: that is said once, and it
// serves on.
TEST(HiscoreTable, ADatabaseThatCannotKeepALogIsSaidAndServesOn)
{
    std::string path = makeScratchDir("HiscoreTableNoLog") + "hiscores.sqlite";
    DefaultVfs withoutSharedMemory("unix-dotfile");
    LogLines log;
    CHiscoreTable table;
    table.open(path, log.log());
    EXPECT_TRUE(stored(table, "Ann", 10));
    EXPECT_TRUE(stored(table, "Bo", 5));
    EXPECT_EQ(pageNames(table), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(log.taken(), std::vector<std::string>{path + " keeps the journal mode 'delete', not a write-ahead log: "
                                                           "pages wait while a commit syncs"});
}
