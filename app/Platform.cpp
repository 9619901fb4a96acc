#include "app/Platform.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
