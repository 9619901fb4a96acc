#include "app/Platform.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

std::string baseDirFromProgramPath(const std::string& programPath)
{
    std::string::size_type slash = programPath.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    return programPath.substr(0, slash + 1);
}

std::string executablePath(const std::string& fallback)
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return fallback;
    return std::string(buffer, size_t(n));
}

void openUrl(const std::string& url)
{
    // The browser must outlive us without becoming a zombie: a middle child
    // starts it and exits at once, so init adopts it.
    pid_t middle = fork();
    if (middle < 0)
        return;
    if (middle == 0) {
        if (fork() == 0) {
            int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            const char* argv[] = {"xdg-open", url.c_str(), nullptr};
            execvp(argv[0], const_cast<char* const*>(argv));
        }
        _exit(0);
    }
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
}

namespace {

// The indicator bit of a named lock key; -1 when the keyboard has none.
int indicatorIndex(Display* display, const char* name)
{
    int index = -1;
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
    static const int caps = display ? indicatorIndex(display, "Caps Lock") : -1;
    static const int num = display ? indicatorIndex(display, "Num Lock") : -1;
    static const int scroll = display ? indicatorIndex(display, "Scroll Lock") : -1;
    LockKeyState state;
    unsigned int indicators = 0;
    if (!display || XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        return state;
    auto lit = [&](int index) { return index >= 0 && (indicators & (1u << index)) != 0; };
    state.capsLock = lit(caps);
    state.numLock = lit(num);
    state.scrollLock = lit(scroll);
    return state;
}
