#include "app/GameFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string named(const std::string& folder)
{
    return folder.empty() ? "the working folder" : folder;
}

CFolderClaim unsaved(const std::string& cause)
{
    return {FolderClaim::READ_ONLY, cause};
}

} // namespace

CFolderClaim claimGameFolder(const std::string& folder)
{
    const std::string path = folder.empty() ? "." : folder;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return unsaved(errno == EROFS ? "the game's folder is on a read-only file system"
                                      : "the game's folder is not writable for this user");
    // Left open to the end of the process: closing it would drop the lock.
    int lock = ::open((folder + "zelqar.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return unsaved(std::string("zelqar.lock cannot be opened by this user (") + std::strerror(errno) + ")");
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
        return {};
    const bool held = errno == EWOULDBLOCK;
    ::close(lock);
    // A file system that keeps no locks cannot tell a second copy: the
    // game then runs as it would without the lock.
    return {held ? FolderClaim::IN_USE : FolderClaim::OURS, ""};
}

std::string folderInUseNotice(const std::string& folder)
{
    return "Zelqar: another copy of the game is running in " + named(folder) +
           ", which keeps its profiles and its log there; this copy ends without writing anything";
}

std::string notSavingNotice(const std::string& folder, const std::string& cause)
{
    return "Zelqar: nothing will be saved in " + named(folder) + ": " + cause +
           ". The profiles found there can be played, but no progress, new profile or setting is kept, "
           "and the log goes to this terminal only";
}
