/*
 * Starts programs with fork and exec and turns the way they end into plain numbers. runProgram
 * blocks and collects output through a pipe; ChildProcess keeps the pid instead, so that a program
 * can run beside the test until it is waited for or killed. In both, exit codes from 124 to 127
 * can come from the child's own set-up before exec. The user helpers serve tests of file
 * permissions, which do not bind root.
 */
#include "tests/support/Processes.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>
#include <sys/wait.h>

namespace TestSupport {

namespace {

// The pointers borrow the strings of `argv`, which must outlive the result unchanged. The closing
// null is how exec finds the end of the list.
std::vector<char*> toArgv(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Points `fd` at a new file of that name; false when it cannot be made.
bool redirect(int fd, const std::string& path)
{
    // Close-on-exec applies to `file` alone: the copy that dup2 makes does not inherit the flag,
    // so the started program keeps just the redirected descriptor.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return file >= 0 && dup2(file, fd) == fd;
}

constexpr const char* SETPRIV = "/usr/bin/setpriv";
constexpr const char* NOBODY = "65534";
constexpr uid_t NOBODY_ID = 65534;

} // namespace

int runProgram(const std::vector<std::string>& argv, std::string* output, bool errorsToo)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        if (errorsToo)
            dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args = toArgv(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    // While this process held the write end open, the read below would never see the end of the
    // output.
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The pipe is drained before the wait. The other way round, a child that filled the pipe would
    // block on its write while this process waited for it to exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::map<std::string, std::string>& extraEnv, rlim_t fileSizeLimit)
{
    pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(126);
        // This follows the change of folder, so relative output paths are taken from `workDir`.
        if (!outputPath.empty() && !(redirect(STDOUT_FILENO, outputPath) && redirect(STDERR_FILENO, errorPath)))
            _exit(124);
        if (fileSizeLimit != RLIM_INFINITY) {
            // An ignored signal stays ignored across exec, so the default is restored here in case
            // this process ignores it.
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(125);
        }
        for (const auto& [key, value] : extraEnv)
            setenv(key.c_str(), value.c_str(), 1);
        std::vector<char*> args = toArgv(argv);
        // Unlike runProgram's execvp, execv does not search PATH: the first argument must be a
        // path, and a relative one starts from `workDir`.
        execv(args[0], args.data());
        _exit(127);
    }
    return true;
}

void ChildProcess::sendOutputTo(const std::string& output, const std::string& errors)
{
    outputPath = output;
    errorPath = errors;
}

bool ChildProcess::waitForExit(int timeoutMs, int* exitCode)
{
    if (pid <= 0)
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Once reaped, the pid may be given to another process; clearing it keeps a later
            // kill() or the destructor from signalling that one.
            pid = -1;
            // A program ended by SIGKILL, signal 9, gives 137.
            if (exitCode)
                *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::kill()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    // The wait reaps the killed child, which would otherwise stay a zombie.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

int inChildProcess(const std::function<void()>& work)
{
    pid_t child = fork();
    if (child == 0) {
        work();
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool becomeBoundUser()
{
    if (geteuid() != 0)
        return true;
    // The order is fixed: clearing the groups and changing the group id need root's rights, which
    // setuid gives up for good.
    return setgroups(0, nullptr) == 0 && setgid(NOBODY_ID) == 0 && setuid(NOBODY_ID) == 0;
}

std::vector<std::string> asBoundUser(const std::vector<std::string>& argv)
{
    if (geteuid() != 0)
        return argv;
    std::vector<std::string> dropped = {SETPRIV, std::string("--reuid=") + NOBODY,
                                        std::string("--regid=") + NOBODY, "--clear-groups", "--"};
    // A checkout below a folder that only root may enter (as /root is) keeps
    // "nobody" from the program itself.
    if (runProgram({dropped[0], dropped[1], dropped[2], dropped[3], "test", "-x", argv[0]}) != 0)
        return {};
    dropped.insert(dropped.end(), argv.begin(), argv.end());
    return dropped;
}

} // namespace TestSupport
