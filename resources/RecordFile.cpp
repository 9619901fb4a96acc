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
// it is (no truncation, whatever made an earlier open fail).
bool ensureExists(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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
    writable = access == RECORD_READ_WRITE;
    if (stream.is_open())
        stream.close();
    opened = false;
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

std::int64_t CRecordFile::endPosition()
{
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
    stream.clear();
    stream.seekg(std::int64_t(index) * recordSize);
    stream.read(scratch.data(), recordSize);
    if (stream.gcount() != recordSize) {
        stream.clear();
        return false;
    }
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
    stream.clear();
    stream.seekg(offset);
    stream.read(static_cast<char*>(buffer), n);
    bool complete = stream.gcount() == n;
    stream.clear();
    return complete;
}
