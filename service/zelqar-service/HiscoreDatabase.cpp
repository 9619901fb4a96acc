#include "HiscoreDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for another's lock looks whether it is free.
constexpr auto LOCK_RETRY_INTERVAL = std::chrono::milliseconds(5);

// The log is copied into the database once it holds this many pages, as
// SQLite itself would copy it.
constexpr int CHECKPOINT_FRAMES = 1000;

const char* const WAL_MODE = "wal";

// A full sync at each commit makes a "stored" reply mean that the row
// survives the machine losing power, not only the service being killed;
// the group commit shares that one sync among every submission that
// waited for it.
const char* const SCHEMA =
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

// Each game is a row of its own, however like another it is: its
// challenge is spent with it, so the same submission never comes twice.
// Tables that earlier builds made keep the index on installation and score
// that once looked for a game sent again: dropping it would write into the
// file as it opens, which a full disk refuses, and cost that table its pages.
const char* const INSERT_GAME =
    "INSERT INTO hiscores (name, score, awards, installation, submitted) VALUES (?1, ?2, ?3, ?4, ?5)";

// Every page, record and index entry, the first fault found told. It
// takes some seconds for a million rows, ten times a quick check, but only
// it finds an index that disagrees with its table (as an older copy put
// back under the live log leaves it), and the page is read through one.
const char* const INTEGRITY_CHECK = "PRAGMA integrity_check(1)";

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

// Told after each commit how long the log is; taking its place keeps SQLite
// from copying the log into the database inside a commit.
int noteLogFrames(void* frames, sqlite3*, const char*, int count)
{
    *static_cast<int*>(frames) = count;
    return SQLITE_OK;
}

// A column's text; a NULL one is empty. False when SQLite had no memory
// for the text.
bool textOf(sqlite3_stmt* statement, int column, std::string& text)
{
    const unsigned char* value = sqlite3_column_text(statement, column);
    text = value ? reinterpret_cast<const char*>(value) : "";
    return value || sqlite3_column_type(statement, column) == SQLITE_NULL;
}

// The integrity check's verdict as a line of the log: the database it
// names is the only one, and a line break ends a line.
std::string verdictLine(std::string verdict)
{
    const std::string database = "*** in database main ***\n";
    if (verdict.compare(0, database.size(), database) == 0)
        verdict.erase(0, database.size());
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');
    return verdict;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool CHiscoreDatabase::FileState::operator==(const FileState& other) const
{
    return id == other.id && size == other.size && sameTime(modified, other.modified) &&
           sameTime(changed, other.changed);
}

CHiscoreDatabase::CHiscoreDatabase()
{
    files.watchDatabaseWrites([this](bool done) { noteOwnWrite(done); });
}

CHiscoreDatabase::~CHiscoreDatabase()
{
    close();
}

CHiscoreDatabase::FileId CHiscoreDatabase::idOf(const std::string& path)
{
    return stateOf(path).id;
}

CHiscoreDatabase::FileState CHiscoreDatabase::stateOf(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {{true, status.st_dev, status.st_ino}, status.st_size, status.st_mtim, status.st_ctim};
}

// Pages wait for the check instead of finding nothing to read.
bool CHiscoreDatabase::open(const std::string& path, TimePoint waitUntil, std::string& problem)
{
    markOpening(true);
    closeAsItIs();
    bool opened = openChecked(path, waitUntil, problem);
    markOpening(false);
    return opened;
}

void CHiscoreDatabase::markOpening(bool now)
{
    {
        std::lock_guard<std::mutex> guard(readLock);
        opening = now;
    }
    if (!now)
        openingEnded.notify_all();
}

bool CHiscoreDatabase::openChecked(const std::string& path, TimePoint waitUntil, std::string& problem)
{
    where = path;
    writeUntil = waitUntil;
    {
        std::lock_guard<std::mutex> guard(damageLock);
        damaged.clear();
    }
    if (sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, files.vfsName()) !=
        SQLITE_OK)
        return fail("cannot open " + path + ": " + sqlite3_errmsg(writer), problem);
    sqlite3_busy_handler(writer, retryUntil, &writeUntil);
    written = stateOf(path);
    writtenOver = false;
    // The database file is then written only by this database's own
    // checkpoints, after its commits are acknowledged: any other write to
    // it is another process's.
    sqlite3_wal_hook(writer, noteLogFrames, &logFrames);
    if (!setUp(problem))
        return fail(problem, problem);
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, files.vfsName()) != SQLITE_OK) {
        std::string text = sqlite3_errmsg(opened);
        sqlite3_close(opened);
        return fail("cannot read " + path + ": " + text, problem);
    }
    sqlite3_busy_handler(opened, retryUntil, &readUntil);
    // The set-up has made the log and the shared memory beside the database.
    database = idOf(path);
    log = idOf(path + "-wal");
    sharedMemory = idOf(path + "-shm");
    logFrames = 0;
    std::lock_guard<std::mutex> guard(readLock);
    reader = opened;
    return true;
}

// The check comes before anything is written into the file.
bool CHiscoreDatabase::setUp(std::string& problem)
{
    int result = check();
    if (result == SQLITE_OK)
        result = stepAll("PRAGMA journal_mode = WAL", mode);
    if (result == SQLITE_OK)
        result = watch(sqlite3_exec(writer, SCHEMA, nullptr, nullptr, nullptr), writer);
    if (result == SQLITE_OK)
        result = watch(sqlite3_prepare_v2(writer, INSERT_GAME, -1, &insertRow, nullptr), writer);
    if (result == SQLITE_OK)
        return true;
    std::string damage = this->damage();
    problem = damage.empty() ? "cannot set up the hiscore table in " + where + ": " + sqlite3_errmsg(writer)
                             : where + " fails its check: " + damage;
    return false;
}

// SQLITE_CORRUPT when the check finds damage.
int CHiscoreDatabase::check()
{
    std::string verdict;
    int result = stepAll(INTEGRITY_CHECK, verdict);
    if (result != SQLITE_OK || verdict == "ok")
        return result;
    std::lock_guard<std::mutex> guard(damageLock);
    damaged = verdictLine(verdict);
    return SQLITE_CORRUPT;
}

// Runs `sql` on the writer to its end, keeping the text of its first
// column in its first row in `first`; SQLITE_OK once it is done.
int CHiscoreDatabase::stepAll(const char* sql, std::string& first)
{
    sqlite3_stmt* statement = nullptr;
    int result = watch(sqlite3_prepare_v2(writer, sql, -1, &statement, nullptr), writer);
    for (bool firstRow = true; result == SQLITE_OK || result == SQLITE_ROW; firstRow = false) {
        result = watch(sqlite3_step(statement), writer);
        if (result == SQLITE_ROW && firstRow)
            textOf(statement, 0, first);
    }
    sqlite3_finalize(statement);
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

// Corruption that SQLite meets in any step makes the database damaged;
// the first that it meets is told.
int CHiscoreDatabase::watch(int result, sqlite3* connection)
{
    if ((result & 0xff) == SQLITE_CORRUPT) {
        std::lock_guard<std::mutex> guard(damageLock);
        if (damaged.empty())
            damaged = sqlite3_errmsg(connection);
    }
    return result;
}

std::string CHiscoreDatabase::damage() const
{
    std::lock_guard<std::mutex> guard(damageLock);
    return damaged;
}

bool CHiscoreDatabase::fail(const std::string& text, std::string& problem)
{
    problem = text;
    closeAsItIs();
    return false;
}

bool CHiscoreDatabase::isAtPath() const
{
    return idOf(where) == database && idOf(where + "-wal") == log;
}

bool CHiscoreDatabase::isWrittenByAnother() const
{
    return isOpen() && (writtenOver || !(stateOf(where) == written));
}

// Each write of its own takes the file as the one before it left it, or
// notes that another process wrote it in between: a write that lands while
// a checkpoint runs, or after a batch was looked at and before the
// checkpoint that follows it, is never taken for this database's own.
void CHiscoreDatabase::noteOwnWrite(bool done)
{
    FileState now = stateOf(where);
    if (done)
        written = now;
    else if (!(now == written))
        writtenOver = true;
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
    closeAsItIs();
    if (kept)
        return;
    // The database there now would take the log and the shared memory of
    // the one that is gone for its own.
    for (const auto& [file, id] : {std::make_pair(where + "-wal", log), std::make_pair(where + "-shm", sharedMemory)})
        if (id.present && idOf(file) == id)
            ::unlink(file.c_str());
}

void CHiscoreDatabase::closeAsItIs()
{
    if (writer)
        sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeConnections();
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

// The log and the shared memory go first: a database made at the path
// afterwards must never find the damaged one's log there and take it for
// its own. Pages wait from the close on, through the opening of that new
// database, instead of finding nothing to read in between.
bool CHiscoreDatabase::setAside(std::string& aside, std::string& problem)
{
    markOpening(true);
    closeAsItIs();
    std::string name = asideName();
    for (const char* suffix : {"-wal", "-shm", ""}) {
        std::string file = where + suffix;
        if (idOf(file).present && std::rename(file.c_str(), (name + suffix).c_str()) != 0) {
            problem = "cannot move " + file + " to " + name + suffix + ": " + std::strerror(errno);
            markOpening(false);
            return false;
        }
    }
    aside = name;
    return true;
}

// The path with ".damaged-" and the time (UTC), and a number after it
// when another set aside in the same second took that name.
std::string CHiscoreDatabase::asideName() const
{
    std::time_t now = std::time(nullptr);
    std::tm utc = {};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string first = where + ".damaged-" + stamp;
    std::string name = first;
    auto taken = [](const std::string& base) {
        return idOf(base).present || idOf(base + "-wal").present || idOf(base + "-shm").present;
    };
    for (int number = 2; taken(name); number++)
        name = first + "-" + std::to_string(number);
    return name;
}

bool CHiscoreDatabase::begin(TimePoint waitUntil)
{
    writeUntil = waitUntil;
    return writer && watch(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), writer) == SQLITE_OK;
}

bool CHiscoreDatabase::insert(const CHiscoreRow& row, const std::string& installationId)
{
    sqlite3_bind_text(insertRow, 1, row.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertRow, 2, row.score);
    sqlite3_bind_text(insertRow, 3, row.awards.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insertRow, 4, installationId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertRow, 5, sqlite3_int64(std::time(nullptr)));
    bool inserted = watch(sqlite3_step(insertRow), writer) == SQLITE_DONE;
    sqlite3_reset(insertRow);
    return inserted;
}

EStored CHiscoreDatabase::commit()
{
    files.takeLogSynced();
    if (watch(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), writer) == SQLITE_OK)
        return EStored::STORED;
    bool reachedDisk = files.takeLogSynced();
    rollback();
    return reachedDisk ? EStored::NOT_KNOWN : EStored::NOT_STORED;
}

void CHiscoreDatabase::rollback()
{
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
}

void CHiscoreDatabase::checkpointWhenDue()
{
    if (!writer || mode != WAL_MODE || logFrames < CHECKPOINT_FRAMES)
        return;
    watch(sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr), writer);
    logFrames = 0;
}

// A read waits for an opening under way as it would for a stalled disk:
// until its deadline at most.
bool CHiscoreDatabase::best(int count, TimePoint deadline, std::vector<CHiscoreRow>& rows)
{
    std::unique_lock<std::mutex> guard(readLock);
    rows.clear();
    if (!openingEnded.wait_until(guard, deadline, [this] { return !opening; }) || !reader)
        return false;
    readUntil = deadline;
    sqlite3_stmt* statement = nullptr;
    if (watch(sqlite3_prepare_v2(reader,
                                 "SELECT name, score, awards FROM hiscores ORDER BY score DESC, id ASC LIMIT ?", -1,
                                 &statement, nullptr),
              reader) != SQLITE_OK)
        return false;
    sqlite3_bind_int(statement, 1, count);
    int step = SQLITE_ROW;
    bool complete = true;
    while (complete && (step = watch(sqlite3_step(statement), reader)) == SQLITE_ROW) {
        CHiscoreRow row;
        complete = textOf(statement, 0, row.name) && textOf(statement, 2, row.awards);
        row.score = sqlite3_column_int64(statement, 1);
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return complete && step == SQLITE_DONE;
}
