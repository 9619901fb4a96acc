#include "resources/RecordFile.h"
#include "resources/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

namespace {

// Why `path` is no file to open: the system's words, empty when it is one.
std::string notARegularFile(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::strerror(errno);
    return S_ISREG(status.st_mode) ? "" : "not a regular file";
}

// Creates the file when it is missing; an existing file is left exactly as
// it is (no truncation, whatever made an earlier open fail). Its own write
// permission does not matter: a write renames a new file over it.
bool ensureExists(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool readDiskFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    struct tm utc {};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool pathTaken(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// A name beside `path` that no file has: an earlier copy is never replaced.
std::string freeCopyName(const std::string& path, const std::string& label)
{
    const std::string name = path + "." + label + "-" + utcNow();
    std::string free = name;
    for (int n = 2; pathTaken(free) || pathTaken(replacementPath(free)); ++n)
        free = name + "-" + std::to_string(n);
    return free;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CRecordFile::CRecordFile(const std::string& path, int recordSize, RecordFileAccess access)
{
    open(path, recordSize, access);
}

bool CRecordFile::open(const std::string& path, int recordSize, RecordFileAccess access)
{
    this->path = path;
    this->recordSize = recordSize;
    this->access = access;
    inMemory = false;
    memory.clear();
    problem.clear();
    copyLabel.clear();
    madeCopy.clear();
    if (stream.is_open())
        stream.close();
    opened = false;
    if (access == RECORD_IN_MEMORY)
        return keepInMemory();
    std::string refused;
    if (access == RECORD_READ_WRITE && !ensureExists(path))
        refused = std::strerror(errno);
    if (refused.empty())
        refused = notARegularFile(path);
    if (!refused.empty()) {
        problem = fileName() + " cannot be opened (" + refused + ")";
        return false;
    }
    if (access == RECORD_READ_WRITE)
        ::unlink(replacementPath(path).c_str());
    if (!openStream()) {
        problem = fileName() + " cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// Reads only: writes go to a new file that replaces this one, after which
// the stream is opened again on the new file. Unbuffered, so that every
// read gives what the file holds at that moment.
bool CRecordFile::openStream()
{
    if (stream.is_open())
        stream.close();
    stream.clear();
    stream.rdbuf()->pubsetbuf(nullptr, 0);
    stream.open(path, std::ios::in | std::ios::binary);
    opened = stream.is_open();
    return opened;
}

// What can be read of the file; nothing when it is missing or unreadable.
bool CRecordFile::keepInMemory()
{
    std::string bytes;
    if (notARegularFile(path).empty() && openStream() && !readWhole(bytes))
        bytes.clear();
    stream.close();
    memory = bytes;
    inMemory = true;
    opened = true;
    return true;
}

std::int64_t CRecordFile::endPosition()
{
    if (inMemory)
        return std::int64_t(memory.size());
    stream.clear();
    stream.seekg(0, std::ios::end);
    std::int64_t end = std::int64_t(stream.tellg());
    return end < 0 ? 0 : end;
}

int CRecordFile::count()
{
    if (!opened || recordSize <= 0)
        return 0;
    return int(endPosition() / recordSize);
}

int CRecordFile::size()
{
    if (!opened)
        return 0;
    std::int64_t end = endPosition();
    return end > INT_MAX ? 0 : int(end);
}

bool CRecordFile::read(int index, void* buffer)
{
    if (!opened || recordSize <= 0 || index < 0 || index >= count())
        return false;
    std::vector<char> scratch(static_cast<size_t>(recordSize));
    if (!readAt(std::int64_t(index) * recordSize, scratch.data(), recordSize))
        return false;
    std::memcpy(buffer, scratch.data(), scratch.size());
    return true;
}

bool CRecordFile::write(int index, const void* buffer)
{
    return write({{index, buffer}});
}

bool CRecordFile::write(const std::vector<RecordChange>& changes)
{
    if (!opened || access == RECORD_READ_ONLY || recordSize <= 0)
        return false;
    const int records = count();
    std::string bytes;
    if (!readWhole(bytes))
        return false;
    bytes.resize(std::size_t(records) * std::size_t(recordSize));
    for (const RecordChange& change : changes) {
        if (change.index < 0 || change.index > records)
            return false;
        const std::size_t at = std::size_t(change.index) * std::size_t(recordSize);
        if (bytes.size() < at + std::size_t(recordSize))
            bytes.resize(at + std::size_t(recordSize));
        std::memcpy(&bytes[at], change.bytes, std::size_t(recordSize));
    }
    madeCopy.clear();
    if (access == RECORD_IN_MEMORY)
        memory = bytes;
    else
        putOnDisk(bytes);
    return true;
}

bool CRecordFile::writeKept()
{
    madeCopy.clear();
    if (access != RECORD_READ_WRITE || !inMemory)
        return problem.empty();
    const std::string bytes = memory;
    return putOnDisk(bytes);
}

bool CRecordFile::putOnDisk(const std::string& bytes)
{
    int error = 0;
    if (!copyLabel.empty() && !copyAside(error)) {
        keep(bytes, "could not be copied aside before it is written over (" + std::string(std::strerror(error)) +
                        ")");
        return false;
    }
    const bool replaced = replaceFile(path, bytes, &error);
    openStream();
    if (!replaced) {
        keep(bytes, "could not be written (" + std::string(std::strerror(error)) + ")");
        return false;
    }
    inMemory = false;
    memory.clear();
    problem.clear();
    return true;
}

void CRecordFile::keep(const std::string& bytes, const std::string& why)
{
    memory = bytes;
    inMemory = true;
    opened = true; // reads come from memory, whatever became of the stream
    problem = fileName() + " " + why;
}

void CRecordFile::keepCopyBeforeWriting(const std::string& label)
{
    if (access == RECORD_READ_WRITE)
        copyLabel = label;
}

// Until the copy is made the disk holds the file as it was: whatever was
// kept in memory since has not been written over it.
bool CRecordFile::copyAside(int& error)
{
    std::string original;
    if (!readDiskFile(path, original)) {
        error = errno ? errno : EIO;
        return false;
    }
    const std::string copy = freeCopyName(path, copyLabel);
    if (!replaceFile(copy, original, &error))
        return false;
    madeCopy = copy;
    copyLabel.clear();
    return true;
}

std::string CRecordFile::fileName() const
{
    return baseName(path);
}

bool CRecordFile::readWhole(std::string& bytes)
{
    bytes.assign(std::size_t(endPosition()), '\0');
    return bytes.size() <= std::size_t(INT_MAX) && readAt(0, &bytes[0], int(bytes.size()));
}

bool CRecordFile::readAt(std::int64_t offset, void* buffer, int n)
{
    if (!opened)
        return false;
    if (n <= 0)
        return true;
    if (inMemory) {
        if (offset < 0 || std::uint64_t(offset) + std::uint64_t(n) > memory.size())
            return false;
        std::memcpy(buffer, memory.data() + offset, std::size_t(n));
        return true;
    }
    stream.clear();
    stream.seekg(offset);
    stream.read(static_cast<char*>(buffer), n);
    bool complete = stream.gcount() == n;
    stream.clear();
    return complete;
}
