#include "resources/RecordFile.h"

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
    this->recordSize = recordSize;
    if (stream.is_open())
        stream.close();
    opened = false;
    if (access == RECORD_READ_WRITE && !ensureExists(path))
        return false;
    if (!isRegularFile(path))
        return false;
    // Unbuffered: every write reaches the file at once, and a failed write
    // leaves nothing pending that a later operation would try again.
    stream.rdbuf()->pubsetbuf(nullptr, 0);
    std::ios::openmode mode = std::ios::in | std::ios::binary;
    if (access == RECORD_READ_WRITE)
        mode |= std::ios::out;
    stream.open(path, mode);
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
    if (!opened || recordSize <= 0 || index < 0 || index > count())
        return false;
    stream.clear();
    stream.seekp(std::int64_t(index) * recordSize);
    stream.write(static_cast<const char*>(buffer), recordSize);
    stream.flush();
    bool written = !stream.fail();
    stream.clear();
    return written;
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
