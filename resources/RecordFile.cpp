#include "resources/RecordFile.h"
#include "resources/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

bool isRegularFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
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

} // namespace

CRecordFile::CRecordFile(const std::string& path, int recordSize, RecordFileAccess access)
{
    open(path, recordSize, access);
}

bool CRecordFile::open(const std::string& path, int recordSize, RecordFileAccess access)
{
    this->path = path;
    this->recordSize = recordSize;
    writable = access != RECORD_READ_ONLY;
    inMemory = false;
    if (stream.is_open())
        stream.close();
    opened = false;
    if (access == RECORD_IN_MEMORY)
        return keepInMemory();
    if (writable && !ensureExists(path))
        return false;
    if (!isRegularFile(path))
        return false;
    if (writable)
        ::unlink(replacementPath(path).c_str());
    return openStream();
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
    if (isRegularFile(path) && openStream() && !readWhole(bytes))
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
    if (!opened || !writable || recordSize <= 0)
        return false;
    const int records = count();
    std::string bytes;
    if (!readWhole(bytes))
        return false;
    for (const RecordChange& change : changes) {
        if (change.index < 0 || change.index > records)
            return false;
        const std::size_t at = std::size_t(change.index) * std::size_t(recordSize);
        if (bytes.size() < at + std::size_t(recordSize))
            bytes.resize(at + std::size_t(recordSize));
        std::memcpy(&bytes[at], change.bytes, std::size_t(recordSize));
    }
    if (inMemory) {
        memory = bytes;
        return true;
    }
    bool replaced = replaceFile(path, bytes);
    openStream();
    return replaced;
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
