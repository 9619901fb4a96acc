#pragma once
// The read locks of an SQLite database in write-ahead-log mode, held as a
// process would that hangs in the middle of its own transaction: until
// they are released, every connection that starts to read waits inside
// SQLite (some ten seconds, regardless of its busy handler) before it
// fails. They are taken through an open file description of their own, so
// they stop this process's connections as well as any other's.

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace TestSupport {

class WalReadLocks {
public:
    // Make it before the connections it is to stop: it closes its
    // descriptor only when it goes, and that ends every lock this process
    // holds on the file, SQLite's own as well.
    explicit WalReadLocks(const std::string& databasePath) : path(databasePath + "-shm") {}
    ~WalReadLocks()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    WalReadLocks(const WalReadLocks&) = delete;
    WalReadLocks& operator=(const WalReadLocks&) = delete;

    // The shared memory exists once a connection has opened the database.
    bool hold()
    {
        if (descriptor < 0)
            descriptor = ::open(path.c_str(), O_RDWR);
        return descriptor >= 0 && lock(F_WRLCK);
    }
    bool release() { return lock(F_UNLCK); }

private:
    // SQLite's Unix build keeps its lock bytes in the shared memory after
    // the index header, from byte 120: the write, checkpoint and recovery
    // locks, then the five read locks.
    static constexpr off_t FIRST_READ_LOCK = 123;
    static constexpr off_t READ_LOCKS = 5;

    bool lock(short type)
    {
        struct flock range = {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = FIRST_READ_LOCK;
        range.l_len = READ_LOCKS;
        return ::fcntl(descriptor, F_OFD_SETLK, &range) == 0;
    }

    std::string path;
    int descriptor = -1;
};

} // namespace TestSupport
