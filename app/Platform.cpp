/*
 * Wraps Linux, X11 and C library calls in plain functions. openUrl notes each started child
 * process in gOpenings, and endedUrlOpeningsThatFailed takes the ended ones out again, so it has
 * to be called now and then for them to be reaped. gOpenings has no lock, so both belong on one
 * thread.
 */
#include "app/Platform.h"

#include <climits>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

std::string baseDirFromProgramPath(const std::string& programPath)
{
    // The slash is kept so that a file name can be appended directly: "/opt/game/run" gives
    // "/opt/game/".
    std::string::size_type slash = programPath.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    return programPath.substr(0, slash + 1);
}

std::string executablePath(const std::string& fallback)
{
    char buffer[PATH_MAX];
    // readlink adds no terminating null, so its return value is what marks the end of the path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return fallback;
    return std::string(buffer, size_t(n));
}

namespace {

// The xdg-opens still running, by the page each was given.
std::vector<std::pair<pid_t, std::string>> gOpenings;

} // namespace

bool openUrl(const std::string& url, int& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With its standard streams on /dev/null, the child neither reads from nor prints to the
    // game's terminal.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t child = -1;
    // posix_spawnp searches PATH and returns the error number itself instead of setting errno.
    error = posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    gOpenings.emplace_back(child, url);
    return true;
}

// Each ended xdg-open is reaped here, so none stays a zombie for long.
std::vector<CFailedOpening> endedUrlOpeningsThatFailed()
{
    std::vector<CFailedOpening> failed;
    for (auto it = gOpenings.begin(); it != gOpenings.end();) {
        int status = 0;
        const pid_t ended = waitpid(it->first, &status, WNOHANG);
        // Zero means the child is still running. A result of -1 falls through, and the entry is
        // dropped without being reported.
        if (ended == 0) {
            ++it;
            continue;
        }
        // An exit status of 3 is reported as 3 and an end by signal 9 as 137; status 0 counts as
        // opened.
        if (ended == it->first && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            failed.push_back({it->second, WEXITSTATUS(status)});
        else if (ended == it->first && WIFSIGNALED(status))
            failed.push_back({it->second, 128 + WTERMSIG(status)});
        it = gOpenings.erase(it);
    }
    return failed;
}

namespace {

// The indicator bit of a named lock key; -1 when the keyboard has none.
int indicatorIndex(Display* display, const char* name)
{
    int index = -1;
    // True asks for an existing atom only, so an unknown name gives None instead of being created
    // on the server.
    Atom atom = XInternAtom(display, name, True);
    if (atom == None || !XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr))
        return -1;
    return index;
}

} // namespace

LockKeyState lockKeyState()
{
    // A connection of our own, opened on first use and kept.
    static Display* display = XOpenDisplay(nullptr);
    // The indices are looked up once and kept; a -1 makes that key read as off from then on.
    static const int caps = display ? indicatorIndex(display, "Caps Lock") : -1;
    static const int num = display ? indicatorIndex(display, "Num Lock") : -1;
    static const int scroll = display ? indicatorIndex(display, "Scroll Lock") : -1;
    LockKeyState state;
    unsigned int indicators = 0;
    if (!display || XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        return state;
    // The index is tested first because shifting by -1 is undefined. Index 1 tests mask 2.
    auto lit = [&](int index) { return index >= 0 && (indicators & (1u << index)) != 0; };
    state.capsLock = lit(caps);
    state.numLock = lit(num);
    state.scrollLock = lit(scroll);
    return state;
}

// Setting the threshold at all, even to its default, turns off glibc's adjustment of it. Blocks
// allocated earlier are unaffected, so this belongs early in the run.
void returnLargeBlocksWhenFreed()
{
    // The library's own starting value, kept from then on.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
