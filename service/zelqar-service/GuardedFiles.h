#pragma once
// The files of one SQLite database, opened through a VFS of their own over
// the system's. SQLite keeps the index of a write-ahead log in a file
// beside the database (-shm) that every connection maps into memory and
// stores into as it reads and commits. Once that file cannot be written
// (made immutable under the running service), such a store ends the
// process with SIGBUS: the kernel write-protects a file's mapped pages as
// it makes the file immutable, and a write fault on them has no other
// outcome. So before each step after which SQLite stores into that memory
// (an exclusive lock taken on it, a region of it added, the sync that ends
// a commit's or a checkpoint's writes) these files look whether it can
// still be written, and fail the step when it cannot: SQLite then reports
// an error, and the service serves on. The stores follow such a step
// within microseconds; a file made immutable in between still ends the
// process, which nothing short of keeping the index out of a shared file
// (and so every other process out of the database) could rule out.
//
// They also tell whether a write-ahead log reached the disk: a commit that
// fails after that may still be found in the log and recovered; and they
// tell their owner of each write into the database file itself, so that it
// can tell its own writes from another process's.

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <string>

class CGuardedFiles {
public:
    // Over the default VFS, under a name of its own.
    CGuardedFiles();
    ~CGuardedFiles();
    CGuardedFiles(const CGuardedFiles&) = delete;
    CGuardedFiles& operator=(const CGuardedFiles&) = delete;

    // For sqlite3_open_v2.
    const char* vfsName() const { return name.c_str(); }
    // Whether a write-ahead log was synced since the last call.
    bool takeLogSynced() { return logSynced.exchange(false); }
    // Told on the writing thread just before (false) and just after (true)
    // each write or truncation of a database file (not of its log or
    // journal) opened through these files.
    using DatabaseWrites = std::function<void(bool done)>;
    void watchDatabaseWrites(DatabaseWrites watch) { databaseWrites = std::move(watch); }

private:
    friend struct CGuardedFile;
    // What SQLite hands back to open(): the VFS, and whose it is.
    struct Registration {
        sqlite3_vfs vfs;
        CGuardedFiles* owner;
    };
    static int open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags, int* outFlags);

    std::string name;
    Registration registration;
    std::atomic<bool> logSynced{false};
    DatabaseWrites databaseWrites;
};
