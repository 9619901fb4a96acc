#include "HiscoreDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for another's lock looks whether it is free.
constexpr auto LOCK_RETRY_INTERVAL = std::chrono::milliseconds(5);

// A full sync at each commit makes a "stored" reply mean that the row
// survives the machine losing power, not only the service being killed;
// the group commit shares that one sync among every submission that
// waited for it.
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

// SQLite asks this, while another holds a lock it needs, whether to try
// again: it does, a moment later, until the deadline it is given.
int retryUntil(void* deadline, int)
{
    Clock::duration left = *static_cast<Clock::time_point*>(deadline) - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    std::this_thread::sleep_for(std::min<Clock::duration>(left, LOCK_RETRY_INTERVAL));
    return 1;
}

} // namespace

CHiscoreDatabase::~CHiscoreDatabase()
{
    close();
}

CHiscoreDatabase::FileId CHiscoreDatabase::idOf(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino};
}

bool CHiscoreDatabase::open(const std::string& path, TimePoint waitUntil, std::string& problem)
{
    where = path;
    writeUntil = waitUntil;
    if (sqlite3_open(path.c_str(), &writer) != SQLITE_OK)
        return fail("cannot open " + path + ": " + sqlite3_errmsg(writer), problem);
    sqlite3_busy_handler(writer, retryUntil, &writeUntil);
    char* message = nullptr;
    if (sqlite3_exec(writer, SCHEMA, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_prepare_v2(writer,
                           "INSERT INTO hiscores (name, score, awards, installation, submitted)"
                           " VALUES (?, ?, ?, ?, ?)",
                           -1, &insertRow, nullptr) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(writer);
        sqlite3_free(message);
        return fail("cannot set up the hiscore table in " + path + ": " + text, problem);
    }
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string text = sqlite3_errmsg(opened);
        sqlite3_close(opened);
        return fail("cannot read " + path + ": " + text, problem);
    }
    sqlite3_busy_handler(opened, retryUntil, &readUntil);
    // The set-up has made the log and the shared memory beside the database.
    database = idOf(path);
    log = idOf(path + "-wal");
    sharedMemory = idOf(path + "-shm");
    std::lock_guard<std::mutex> guard(readLock);
    reader = opened;
    return true;
}

bool CHiscoreDatabase::fail(const std::string& text, std::string& problem)
{
    problem = text;
    closeConnections();
    return false;
}

bool CHiscoreDatabase::isAtPath() const
{
    return idOf(where) == database && idOf(where + "-wal") == log;
}

void CHiscoreDatabase::close()
{
    if (!writer)
        return;
    if (isAtPath())
        return closeConnections();
    // SQLite neither checkpoints nor removes anything as it closes a
    // database that was moved; but a database still at its path would
    // remove the log there now, which is not the one it wrote. What was
    // committed to that one is checkpointed here instead, so that it is
    // kept.
    bool kept = idOf(where) == database;
    if (kept)
        sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeConnections();
    if (kept)
        return;
    // The database there now would take the log and the shared memory of
    // the one that is gone for its own.
    for (const auto& [file, id] : {std::make_pair(where + "-wal", log), std::make_pair(where + "-shm", sharedMemory)})
        if (id.present && idOf(file) == id)
            ::unlink(file.c_str());
}

// The reader goes first: the writer, closing last, checkpoints the log
// into the database and removes it with the shared memory (unless told
// not to).
void CHiscoreDatabase::closeConnections()
{
    std::lock_guard<std::mutex> guard(readLock);
    sqlite3_close(reader);
    reader = nullptr;
    sqlite3_finalize(insertRow);
    insertRow = nullptr;
    sqlite3_close(writer);
    writer = nullptr;
}

bool CHiscoreDatabase::begin(TimePoint waitUntil)
{
    writeUntil = waitUntil;
    return writer && run(writer, "BEGIN IMMEDIATE");
}

bool CHiscoreDatabase::insert(const CHiscoreRow& row, const std::string& installationId)
{
    sqlite3_bind_text(insertRow, 1, row.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertRow, 2, row.score);
    sqlite3_bind_text(insertRow, 3, row.awards.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insertRow, 4, installationId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertRow, 5, sqlite3_int64(std::time(nullptr)));
    bool inserted = sqlite3_step(insertRow) == SQLITE_DONE;
    sqlite3_reset(insertRow);
    return inserted;
}

bool CHiscoreDatabase::commit()
{
    if (run(writer, "COMMIT"))
        return true;
    rollback();
    return false;
}

void CHiscoreDatabase::rollback()
{
    run(writer, "ROLLBACK");
}

bool CHiscoreDatabase::best(int count, TimePoint deadline, std::vector<CHiscoreRow>& rows)
{
    std::lock_guard<std::mutex> guard(readLock);
    rows.clear();
    if (!reader)
        return true;
    readUntil = deadline;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(reader,
                           "SELECT name, score, awards FROM hiscores ORDER BY score DESC, id ASC LIMIT ?", -1,
                           &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int(statement, 1, count);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        CHiscoreRow row;
        row.name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        row.score = sqlite3_column_int64(statement, 1);
        row.awards = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}
