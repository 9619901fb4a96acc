#include "app/Platform.h"

#include <climits>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // Browsers started earlier are reaped here, without waiting, so none
    // stays a zombie for long; the game never waits for a browser.
    static std::vector<pid_t> started;
    for (auto it = started.begin(); it != started.end();)
        it = waitpid(*it, nullptr, WNOHANG) != 0 ? started.erase(it) : it + 1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) == 0)
        started.push_back(child);
    posix_spawn_file_actions_destroy(&actions);
}
