#pragma once
// The SQLite database of accepted hiscores at one path: a connection that
// writes and one that reads beside it (write-ahead logging lets pages read
// while a commit syncs). It remembers which files it opened, so that a
// database deleted or replaced under it is noticed instead of written into
// nothing, and what its own writes left the database file as, so that a
// file written over in place by another process (an older copy put back)
// is noticed too, whenever it lands. It is checked whole as it opens; one
// whose check fails, or that SQLite finds corrupt in use, is damaged: it is
// written no more, and its files are set aside together, under a name that
// SQLite opens them by again, for the operator to look into. Every wait for
// a lock that another process holds ends at a deadline, and pages wait for
// an opening and its check to end instead of reading nothing.

#include "GuardedFiles.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct CHiscoreRow {
    std::string name;
    long long score = 0;
    std::string awards;
};

// What became of a commit: a commit that failed after its log reached the
// disk may still be found there when the database is next recovered.
enum class EStored { STORED, NOT_STORED, NOT_KNOWN };

class CHiscoreDatabase {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    CHiscoreDatabase();
    ~CHiscoreDatabase();
    // Closes what is open as it is, then opens or makes the database at
    // `path` and checks it, waiting for another's lock until `waitUntil`;
    // false with `problem` set, and nothing open. A database that fails its
    // check is left as it is, with its damage told, for setAside.
    bool open(const std::string& path, TimePoint waitUntil, std::string& problem);
    bool isOpen() const { return writer != nullptr; }
    // Whether the database and its log at the path are the files opened.
    bool isAtPath() const;
    // Whether another process wrote the database file since it opened: the
    // file has changed (in size or time) since this database's own last
    // write to it, or had changed before one of them.
    bool isWrittenByAnother() const;
    // What its check or SQLite found wrong since it opened; empty while
    // nothing is known to be. Any thread.
    std::string damage() const;
    // The journal mode the database keeps: "wal", unless it cannot.
    const std::string& journalMode() const { return mode; }
    // Closes both connections. A database that is no longer at its path
    // leaves the files there now as they are, and takes away only what it
    // left there itself.
    void close();
    // Closes both connections and leaves the files as they are: nothing
    // of the log is copied into the database.
    void closeAsItIs();
    // Closes a damaged database as it is and moves its files (the
    // database, its log and its shared memory) to a new name beside them,
    // `aside`; false with `problem` when they cannot be moved. Once they
    // are moved, pages wait for the `open` of a new database that must
    // follow.
    bool setAside(std::string& aside, std::string& problem);

    // A write transaction, begun once the lock is free (false when it is
    // not by `waitUntil`): rows are inserted into it, then it is
    // committed, or rolled back when anything failed.
    bool begin(TimePoint waitUntil);
    bool insert(const CHiscoreRow& row, const std::string& installationId);
    EStored commit();
    void rollback();
    // Copies the log into the database once it has grown long enough.
    void checkpointWhenDue();

    // The best `count` entries, highest score first (earlier first on a
    // tie). False when they could not be read: nothing is open, or it was
    // still being opened and checked, or another held a lock, at
    // `deadline`, or the read failed. Any thread.
    bool best(int count, TimePoint deadline, std::vector<CHiscoreRow>& rows);

private:
    struct FileId {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId& other) const
        {
            return present == other.present && device == other.device && inode == other.inode;
        }
    };
    // A file as a write leaves it.
    struct FileState {
        FileId id;
        off_t size = 0;
        timespec modified = {}, changed = {};
        bool operator==(const FileState& other) const;
    };
    static FileId idOf(const std::string& path);
    static FileState stateOf(const std::string& path);
    bool openChecked(const std::string& path, TimePoint waitUntil, std::string& problem);
    // While an opening is marked, pages wait for it to end.
    void markOpening(bool now);
    bool fail(const std::string& text, std::string& problem);
    bool setUp(std::string& problem);
    int check();
    int stepAll(const char* sql, std::string& first);
    int watch(int result, sqlite3* connection);
    std::string asideName() const;
    // Before (false) and after (true) each write of the database file.
    void noteOwnWrite(bool done);
    void closeConnections();

    CGuardedFiles files;
    std::string where;
    std::string mode;
    FileId database, log, sharedMemory;
    FileState written;
    bool writtenOver = false;
    sqlite3* writer = nullptr;
    sqlite3_stmt* insertRow = nullptr;
    TimePoint writeUntil;
    // Frames in the log after the last commit.
    int logFrames = 0;
    // The reader connection is swapped by open and close while a page may
    // be reading through it.
    std::mutex readLock;
    sqlite3* reader = nullptr;
    bool opening = false;
    std::condition_variable openingEnded;
    TimePoint readUntil;
    mutable std::mutex damageLock;
    std::string damaged;
};
