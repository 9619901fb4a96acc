/*
 * Sets and clears the immutable flag through the file-flag ioctls, for one file held by an object
 * or for a whole folder tree.
 */
#include "tests/support/ImmutableFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace TestSupport {

// The member is read through this->path, since the parameter has been moved from by then.
ImmutableFile::ImmutableFile(std::string path) : path(std::move(path)), made(setImmutable(this->path, true)) {}

void ImmutableFile::release()
{
    // Clearing made first keeps the destructor from repeating an earlier release.
    if (std::exchange(made, false))
        setImmutable(path, false);
}

// As chattr does it: the file's flags read, changed and written back.
bool setImmutable(const std::string& path, bool immutable)
{
    // O_NOFOLLOW makes opening a link fail, and O_NONBLOCK keeps a FIFO from blocking the open.
    int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(file);
    return done;
}

void makeWritableUnder(const std::string& dir)
{
    std::error_code failed;
    for (auto entry = std::filesystem::recursive_directory_iterator(dir, failed);
         !failed && entry != std::filesystem::recursive_directory_iterator(); entry.increment(failed))
        setImmutable(entry->path(), false);
}

} // namespace TestSupport
