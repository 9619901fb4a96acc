/*
 * Mounts a tmpfs of limited size on a scratch folder, uses it up or frees it through a single
 * filler file, and detaches it at the end. The mount options are kept because the read-only
 * remount passes them again.
 */
#include "tests/support/SmallDisk.h"
#include "tests/support/TestPaths.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace TestSupport {

SmallDisk::SmallDisk(const std::string& name, int megabytes)
{
    // One a test that crashed left mounted goes first.
    const std::string stale = testOutputPath("scratch/" + name);
    ::umount2(stale.c_str(), MNT_DETACH);
    // This deletes the old folder, which the system refuses while something is mounted on it.
    mountPoint = makeScratchDir(name);
    options = "size=" + std::to_string(megabytes) + "m,mode=0755";
    isMounted = ::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (isMounted)
        ::umount2(mountPoint.c_str(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    // Appending lets a second call go on from the end of a filler that is already there.
    const int fd = ::open((mountPoint + "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Smaller and smaller writes take the last pages, down to one byte.
    std::vector<char> block(std::size_t(1) << 20, 'f');
    std::size_t size = block.size();
    bool full = false;
    while (!full) {
        const ssize_t written = ::write(fd, block.data(), size);
        if (written > 0)
            continue;
        if (written < 0 && errno == EINTR)
            continue;
        // Other errors say nothing about the room left, so the disk does not count as full.
        if (written < 0 && errno != ENOSPC)
            break;
        // From 1 MiB it takes 20 halvings to get to one byte; when that is refused too, nothing is
        // left.
        if (size == 1)
            full = true;
        else
            size /= 2;
    }
    ::close(fd);
    return full;
}

void SmallDisk::makeRoom()
{
    ::unlink((mountPoint + "filler").c_str());
}

bool SmallDisk::makeReadOnly()
{
    return ::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   options.c_str()) == 0;
}

} // namespace TestSupport
