#include "HiscoreTable.h"
#include "ServiceLimits.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <iterator>

namespace {

// The writer waits this long for a lock that another process holds (a
// backup, an operator's query) before a commit fails.
constexpr int BUSY_TIMEOUT_MS = 5000;

// Write-ahead logging lets pages read while a commit syncs. A full sync at
// each commit makes a "stored" reply mean that the row survives the
// machine losing power, not only the service being killed; the group
// commit shares that one sync among every submission that waited for it.
const char* const SCHEMA =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;"
    "CREATE TABLE IF NOT EXISTS hiscores ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " awards TEXT NOT NULL,"
    " installation TEXT NOT NULL,"
    " submitted INTEGER NOT NULL);"
    // The page reads the best hundred of a table that only grows.
    "CREATE INDEX IF NOT EXISTS hiscores_rank ON hiscores (score DESC, id);";

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void closeDb(sqlite3*& db)
{
    sqlite3_close(db);
    db = nullptr;
}

} // namespace

CHiscoreTable::~CHiscoreTable()
{
    close();
}

bool CHiscoreTable::open(const std::string& path, std::string& error)
{
    if (!openWriter(path, error))
        return false;
    if (sqlite3_open_v2(path.c_str(), &readerDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot read " + path + ": " + sqlite3_errmsg(readerDb);
        closeDb(readerDb);
        sqlite3_finalize(insert);
        closeDb(writerDb);
        return false;
    }
    closing = false;
    writer = std::thread([this] { writeLoop(); });
    return true;
}

bool CHiscoreTable::openWriter(const std::string& path, std::string& error)
{
    if (sqlite3_open(path.c_str(), &writerDb) != SQLITE_OK) {
        error = "cannot open " + path + ": " + sqlite3_errmsg(writerDb);
        closeDb(writerDb);
        return false;
    }
    sqlite3_busy_timeout(writerDb, BUSY_TIMEOUT_MS);
    char* message = nullptr;
    if (sqlite3_exec(writerDb, SCHEMA, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_prepare_v2(writerDb,
                           "INSERT INTO hiscores (name, score, awards, installation, submitted)"
                           " VALUES (?, ?, ?, ?, ?)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        error = std::string("cannot set up the hiscore table: ") + (message ? message : sqlite3_errmsg(writerDb));
        sqlite3_free(message);
        closeDb(writerDb);
        return false;
    }
    return true;
}

void CHiscoreTable::close()
{
    {
        std::lock_guard<std::mutex> guard(queueLock);
        closing = true;
    }
    queued.notify_all();
    if (writer.joinable())
        writer.join();
    sqlite3_finalize(insert);
    insert = nullptr;
    closeDb(writerDb);
    std::lock_guard<std::mutex> guard(readLock);
    closeDb(readerDb);
}

void CHiscoreTable::add(const CHiscoreRow& row, const std::string& installationId, Stored stored)
{
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (!closing) {
            waiting.push_back({row, installationId, std::move(stored)});
            queued.notify_one();
            return;
        }
    }
    stored(false);
}

// Takes whatever has arrived since the last commit, up to one batch, and
// commits it; the rows that arrive meanwhile wait for the next.
void CHiscoreTable::writeLoop()
{
    std::unique_lock<std::mutex> guard(queueLock);
    for (;;) {
        queued.wait(guard, [this] { return closing || !waiting.empty(); });
        if (waiting.empty())
            return;
        std::size_t count = std::min(waiting.size(), MAX_ROWS_PER_COMMIT);
        std::vector<Pending> batch(std::make_move_iterator(waiting.begin()),
                                   std::make_move_iterator(waiting.begin() + std::ptrdiff_t(count)));
        waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(count));
        guard.unlock();
        bool stored = commit(batch);
        for (const Pending& pending : batch)
            pending.stored(stored);
        guard.lock();
    }
}

bool CHiscoreTable::commit(const std::vector<Pending>& batch)
{
    if (!run(writerDb, "BEGIN IMMEDIATE"))
        return false;
    auto now = sqlite3_int64(std::time(nullptr));
    for (const Pending& pending : batch) {
        sqlite3_bind_text(insert, 1, pending.row.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, pending.row.score);
        sqlite3_bind_text(insert, 3, pending.row.awards.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, pending.installationId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, now);
        bool inserted = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (!inserted) {
            run(writerDb, "ROLLBACK");
            return false;
        }
    }
    if (run(writerDb, "COMMIT"))
        return true;
    run(writerDb, "ROLLBACK");
    return false;
}

std::vector<CHiscoreRow> CHiscoreTable::best(int count)
{
    std::lock_guard<std::mutex> guard(readLock);
    std::vector<CHiscoreRow> rows;
    sqlite3_stmt* statement = nullptr;
    if (!readerDb || sqlite3_prepare_v2(readerDb,
                                        "SELECT name, score, awards FROM hiscores"
                                        " ORDER BY score DESC, id ASC LIMIT ?",
                                        -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    sqlite3_bind_int(statement, 1, count);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        CHiscoreRow row;
        row.name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        row.score = sqlite3_column_int64(statement, 1);
        row.awards = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}
