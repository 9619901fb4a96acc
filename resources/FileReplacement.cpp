/*
 * Replaces a file by writing a sibling, flushing it, renaming it over the target and flushing the
 * folder, with gReplaceStepHook asked before each step. Failures travel as false plus errno, so
 * writeReplacement and replaceFile save errno around their cleanup calls before it is handed to
 * the caller.
 */
#include "resources/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::function<bool(ReplaceStep)> gReplaceStepHook;
std::function<int(int fd)> gFlushHook;

namespace {

// A step a test's hook fails stands for a failing device.
bool stepAllowed(ReplaceStep step)
{
    if (!gReplaceStepHook || gReplaceStepHook(step))
        return true;
    errno = EIO;
    return false;
}

bool flushToDisk(int fd)
{
    return (gFlushHook ? gFlushHook(fd) : ::fsync(fd)) == 0;
}

// write may take fewer bytes than asked, so the loop goes on from `done`, and a call interrupted
// by a signal is repeated. A result of 0 sets no errno, hence the EIO.
bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// "data/a" gives "data", "/a" gives "/" and "a" gives ".".
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is on the disk only once the folder that lists it is.
bool flushFolder(const std::string& path)
{
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = flushToDisk(fd);
    ::close(fd);
    return flushed;
}

// With no old file to copy from, the mode given at creation stays. The mask 07777 strips the file
// type bits from st_mode.
void keepPermissions(int fd, const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0)
        ::fchmod(fd, status.st_mode & 07777);
}

// The new file complete and on the disk, under its temporary name. A
// leftover of a crashed replacement goes first: its bytes are not ours to
// finish.
bool writeReplacement(const std::string& temporary, const std::string& path, const std::string& bytes)
{
    ::unlink(temporary.c_str());
    // O_EXCL makes this fail if the name exists again after the unlink, rather than write into
    // someone else's file.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    keepPermissions(fd, path);
    bool written = stepAllowed(ReplaceStep::WRITE) && writeAll(fd, bytes) &&
                   stepAllowed(ReplaceStep::FLUSH) && flushToDisk(fd);
    // close may change errno, so the earlier error is kept across it; when only close failed, its
    // own error stands.
    const int failure = errno;
    bool closed = ::close(fd) == 0;
    if (!written)
        errno = failure;
    return closed && written;
}

} // namespace

std::string replacementPath(const std::string& path)
{
    return path + ".new";
}

bool replaceFile(const std::string& path, const std::string& bytes, int* error)
{
    const std::string temporary = replacementPath(path);
    bool replaced = writeReplacement(temporary, path, bytes) && stepAllowed(ReplaceStep::RENAME) &&
                    std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!replaced) {
        const int failure = errno;
        ::unlink(temporary.c_str());
        errno = failure;
    } else {
        // The rename has consumed the temporary file by now, so a failure here has nothing to
        // remove.
        replaced = stepAllowed(ReplaceStep::FOLDER_FLUSH) && flushFolder(path);
    }
    if (error)
        *error = replaced ? 0 : errno;
    return replaced;
}
