#include "GuardedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// One open file: SQLite's handle, the methods it calls, and the system
// VFS's own handle, which follows it in the memory SQLite gives.
struct CGuardedFile {
    sqlite3_file base;
    sqlite3_io_methods methods;
    CGuardedFiles* owner;
    // The shared memory that SQLite stores into after this file's steps:
    // the -shm beside the database, whether this is the database or its
    // log; null for any other file.
    char* sharedMemory;
    bool isLog;
    bool isDatabase;

    void noteLogSynced() { owner->logSynced = true; }
    void noteDatabaseWrite(bool done)
    {
        if (isDatabase && owner->databaseWrites)
            owner->databaseWrites(done);
    }
    static CGuardedFile* of(sqlite3_file* file) { return reinterpret_cast<CGuardedFile*>(file); }
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    const sqlite3_io_methods& innerMethods() { return *inner()->pMethods; }

    // A file that cannot be looked at (none there yet, or removed) is no
    // mapping that could fault.
    bool sharedMemoryWritable() const
    {
        struct statx status = {};
        if (!sharedMemory || ::statx(AT_FDCWD, sharedMemory, AT_STATX_DONT_SYNC, 0, &status) != 0)
            return true;
        return (status.stx_attributes & STATX_ATTR_IMMUTABLE) == 0;
    }
};

namespace {

// The locks of the shared memory, as the log's file format numbers them:
// the write, checkpoint and recovery locks (0 to 2), then the readers'
// marks, of which the first (3, for readers of the database alone) never
// moves.
constexpr int FIRST_MOVING_MARK = 4;

char* copyOf(const std::string& text)
{
    char* copy = static_cast<char*>(sqlite3_malloc(int(text.size() + 1)));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The -shm of a database or of its log: SQLite names both after the
// database.
char* sharedMemoryOf(const char* path, int flags)
{
    std::string name = path ? path : "";
    const std::string logSuffix = "-wal";
    if (flags & SQLITE_OPEN_MAIN_DB)
        return copyOf(name + "-shm");
    if ((flags & SQLITE_OPEN_WAL) && name.size() > logSuffix.size() &&
        name.compare(name.size() - logSuffix.size(), logSuffix.size(), logSuffix) == 0)
        return copyOf(name.substr(0, name.size() - logSuffix.size()) + "-shm");
    return nullptr;
}

CGuardedFile* guarded(sqlite3_file* file)
{
    return CGuardedFile::of(file);
}

int closeFile(sqlite3_file* file)
{
    CGuardedFile* self = guarded(file);
    int result = self->innerMethods().xClose(self->inner());
    sqlite3_free(self->sharedMemory);
    self->sharedMemory = nullptr;
    return result;
}

int readFile(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    return guarded(file)->innerMethods().xRead(guarded(file)->inner(), data, amount, offset);
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    CGuardedFile* self = guarded(file);
    self->noteDatabaseWrite(false);
    int result = self->innerMethods().xWrite(self->inner(), data, amount, offset);
    self->noteDatabaseWrite(true);
    return result;
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    CGuardedFile* self = guarded(file);
    self->noteDatabaseWrite(false);
    int result = self->innerMethods().xTruncate(self->inner(), size);
    self->noteDatabaseWrite(true);
    return result;
}

// After a commit's log or a checkpoint's database is synced, SQLite
// stores into the shared memory what it wrote.
int syncFile(sqlite3_file* file, int flags)
{
    CGuardedFile* self = guarded(file);
    int result = self->innerMethods().xSync(self->inner(), flags);
    if (result == SQLITE_OK && self->isLog)
        self->noteLogSynced();
    if (result == SQLITE_OK && !self->sharedMemoryWritable())
        return SQLITE_IOERR_FSYNC;
    return result;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return guarded(file)->innerMethods().xFileSize(guarded(file)->inner(), size);
}

int lockFile(sqlite3_file* file, int lock)
{
    return guarded(file)->innerMethods().xLock(guarded(file)->inner(), lock);
}

int unlockFile(sqlite3_file* file, int lock)
{
    return guarded(file)->innerMethods().xUnlock(guarded(file)->inner(), lock);
}

int checkReservedLock(sqlite3_file* file, int* reserved)
{
    return guarded(file)->innerMethods().xCheckReservedLock(guarded(file)->inner(), reserved);
}

int fileControl(sqlite3_file* file, int operation, void* argument)
{
    return guarded(file)->innerMethods().xFileControl(guarded(file)->inner(), operation, argument);
}

int sectorSize(sqlite3_file* file)
{
    return guarded(file)->innerMethods().xSectorSize(guarded(file)->inner());
}

int deviceCharacteristics(sqlite3_file* file)
{
    return guarded(file)->innerMethods().xDeviceCharacteristics(guarded(file)->inner());
}

// Only a writer grows the shared memory, and it clears what it adds.
int mapSharedMemory(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    CGuardedFile* self = guarded(file);
    if (extend && !self->sharedMemoryWritable()) {
        *memory = nullptr;
        return SQLITE_IOERR_SHMMAP;
    }
    return self->innerMethods().xShmMap(self->inner(), region, size, extend, memory);
}

// What SQLite stores into the shared memory it stores under an exclusive
// lock it has just taken: to write, to copy the log into the database, to
// rebuild the index, or to move a reader's mark up to the end of the log.
// A shared lock only reads, and a reader refused a mark's move, as if
// other readers held it, reads under a mark that has not moved, as SQLite
// lets it: pages are read on while nothing can be written. Letting a lock
// go is never refused.
int lockSharedMemory(sqlite3_file* file, int offset, int count, int flags)
{
    CGuardedFile* self = guarded(file);
    if ((flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && !self->sharedMemoryWritable())
        return offset >= FIRST_MOVING_MARK ? SQLITE_BUSY : SQLITE_IOERR_SHMLOCK;
    return self->innerMethods().xShmLock(self->inner(), offset, count, flags);
}

void sharedMemoryBarrier(sqlite3_file* file)
{
    guarded(file)->innerMethods().xShmBarrier(guarded(file)->inner());
}

int unmapSharedMemory(sqlite3_file* file, int deleteFlag)
{
    return guarded(file)->innerMethods().xShmUnmap(guarded(file)->inner(), deleteFlag);
}

int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages)
{
    return guarded(file)->innerMethods().xFetch(guarded(file)->inner(), offset, amount, pages);
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pages)
{
    return guarded(file)->innerMethods().xUnfetch(guarded(file)->inner(), offset, pages);
}

// The methods of the system's file, each through this file, of the same
// version: a file without shared memory stays without it.
sqlite3_io_methods methodsLike(const sqlite3_io_methods& inner)
{
    sqlite3_io_methods methods = {};
    methods.iVersion = std::min(inner.iVersion, 3);
    methods.xClose = closeFile;
    methods.xRead = readFile;
    methods.xWrite = writeFile;
    methods.xTruncate = truncateFile;
    methods.xSync = syncFile;
    methods.xFileSize = fileSize;
    methods.xLock = lockFile;
    methods.xUnlock = unlockFile;
    methods.xCheckReservedLock = checkReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    if (methods.iVersion >= 2) {
        methods.xShmMap = mapSharedMemory;
        methods.xShmLock = lockSharedMemory;
        methods.xShmBarrier = sharedMemoryBarrier;
        methods.xShmUnmap = unmapSharedMemory;
    }
    if (methods.iVersion >= 3) {
        methods.xFetch = fetch;
        methods.xUnfetch = unfetch;
    }
    return methods;
}

sqlite3_vfs* systemOf(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int deleteFile(sqlite3_vfs* vfs, const char* path, int syncDirectory)
{
    return systemOf(vfs)->xDelete(systemOf(vfs), path, syncDirectory);
}

int accessFile(sqlite3_vfs* vfs, const char* path, int flags, int* result)
{
    return systemOf(vfs)->xAccess(systemOf(vfs), path, flags, result);
}

int fullPathname(sqlite3_vfs* vfs, const char* path, int size, char* out)
{
    return systemOf(vfs)->xFullPathname(systemOf(vfs), path, size, out);
}

void* openLibrary(sqlite3_vfs* vfs, const char* path)
{
    return systemOf(vfs)->xDlOpen(systemOf(vfs), path);
}

void libraryError(sqlite3_vfs* vfs, int size, char* out)
{
    systemOf(vfs)->xDlError(systemOf(vfs), size, out);
}

using Symbol = void (*)();

Symbol librarySymbol(sqlite3_vfs* vfs, void* library, const char* symbol)
{
    return systemOf(vfs)->xDlSym(systemOf(vfs), library, symbol);
}

void closeLibrary(sqlite3_vfs* vfs, void* library)
{
    systemOf(vfs)->xDlClose(systemOf(vfs), library);
}

int randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return systemOf(vfs)->xRandomness(systemOf(vfs), size, out);
}

int sleepFor(sqlite3_vfs* vfs, int microseconds)
{
    return systemOf(vfs)->xSleep(systemOf(vfs), microseconds);
}

int currentTime(sqlite3_vfs* vfs, double* days)
{
    return systemOf(vfs)->xCurrentTime(systemOf(vfs), days);
}

int lastError(sqlite3_vfs* vfs, int size, char* out)
{
    return systemOf(vfs)->xGetLastError(systemOf(vfs), size, out);
}

int currentTimeInMilliseconds(sqlite3_vfs* vfs, sqlite3_int64* milliseconds)
{
    return systemOf(vfs)->xCurrentTimeInt64(systemOf(vfs), milliseconds);
}

int setSystemCall(sqlite3_vfs* vfs, const char* call, sqlite3_syscall_ptr pointer)
{
    return systemOf(vfs)->xSetSystemCall(systemOf(vfs), call, pointer);
}

sqlite3_syscall_ptr systemCall(sqlite3_vfs* vfs, const char* call)
{
    return systemOf(vfs)->xGetSystemCall(systemOf(vfs), call);
}

const char* nextSystemCall(sqlite3_vfs* vfs, const char* call)
{
    return systemOf(vfs)->xNextSystemCall(systemOf(vfs), call);
}

} // namespace

CGuardedFiles::CGuardedFiles() : registration{{}, this}
{
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& vfs = registration.vfs;
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(this));
    name = std::string("zelqar-guarded-") + address;
    vfs.iVersion = std::min(system->iVersion, 3);
    vfs.szOsFile = int(sizeof(CGuardedFile)) + system->szOsFile;
    vfs.mxPathname = system->mxPathname;
    vfs.zName = name.c_str();
    vfs.pAppData = system;
    vfs.xOpen = open;
    vfs.xDelete = deleteFile;
    vfs.xAccess = accessFile;
    vfs.xFullPathname = fullPathname;
    vfs.xDlOpen = openLibrary;
    vfs.xDlError = libraryError;
    vfs.xDlSym = librarySymbol;
    vfs.xDlClose = closeLibrary;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleepFor;
    vfs.xCurrentTime = currentTime;
    vfs.xGetLastError = lastError;
    if (vfs.iVersion >= 2)
        vfs.xCurrentTimeInt64 = currentTimeInMilliseconds;
    if (vfs.iVersion >= 3) {
        vfs.xSetSystemCall = setSystemCall;
        vfs.xGetSystemCall = systemCall;
        vfs.xNextSystemCall = nextSystemCall;
    }
    sqlite3_vfs_register(&vfs, 0);
}

CGuardedFiles::~CGuardedFiles()
{
    sqlite3_vfs_unregister(&registration.vfs);
}

int CGuardedFiles::open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* system = systemOf(vfs);
    CGuardedFile* self = CGuardedFile::of(file);
    self->base.pMethods = nullptr;
    self->sharedMemory = nullptr;
    int result = system->xOpen(system, path, self->inner(), flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    if (!self->inner()->pMethods)
        return result;
    self->methods = methodsLike(self->innerMethods());
    self->owner = reinterpret_cast<Registration*>(vfs)->owner;
    self->sharedMemory = sharedMemoryOf(path, flags);
    self->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    self->isDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    self->base.pMethods = &self->methods;
    return result;
}
