#pragma once
// The SQLite database of accepted hiscores at one path: a connection that
// writes and one that reads beside it (write-ahead logging lets pages read
// while a commit syncs). It remembers which files it opened, so that a
// database deleted or replaced under it is noticed instead of written into
// nothing. Every wait for a lock that another process holds ends at a
// deadline.

#include <sys/types.h>

#include <chrono>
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

class CHiscoreDatabase {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    ~CHiscoreDatabase();
    // Opens or makes the database at `path`, waiting for another's lock
    // until `waitUntil`; false with `problem` set, and nothing open.
    bool open(const std::string& path, TimePoint waitUntil, std::string& problem);
    bool isOpen() const { return writer != nullptr; }
    // Whether the database and its log at the path are the files opened.
    bool isAtPath() const;
    // Closes both connections. A database that is no longer at its path
    // leaves the files there now as they are, and takes away only what it
    // left there itself.
    void close();

    // A write transaction, begun once the lock is free (false when it is
    // not by `waitUntil`): rows are inserted into it, then it is
    // committed, or rolled back when anything failed.
    bool begin(TimePoint waitUntil);
    bool insert(const CHiscoreRow& row, const std::string& installationId);
    bool commit();
    void rollback();

    // The best `count` entries, highest score first (earlier first on a
    // tie); none while nothing is open. False when they could not be read
    // (a lock held past `deadline`, a failed read). Any thread.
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
    static FileId idOf(const std::string& path);
    bool fail(const std::string& text, std::string& problem);
    void closeConnections();

    std::string where;
    FileId database, log, sharedMemory;
    sqlite3* writer = nullptr;
    sqlite3_stmt* insertRow = nullptr;
    TimePoint writeUntil;
    // The reader connection is swapped by open and close while a page may
    // be reading through it.
    std::mutex readLock;
    sqlite3* reader = nullptr;
    TimePoint readUntil;
};
