#pragma once
// Starting programs from tests without a shell: the real game, the local
// online service, xdotool, ImageMagick and Tesseract.

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// Runs a program to its end; returns its exit status (-1 when it could not
// run) and, when `output` is given, what it wrote to standard output (and
// to standard error too, with `errorsToo`).
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr, bool errorsToo = false);

// A child process started in a working folder with extra environment values.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // A `fileSizeLimit` in bytes stands for the shell's `ulimit -f`: the
    // program starts under it with SIGXFSZ at its default, which ends a
    // program that writes past the limit unless it ignores the signal.
    bool start(const std::vector<std::string>& argv, const std::string& workDir,
               const std::map<std::string, std::string>& extraEnv = {},
               rlim_t fileSizeLimit = RLIM_INFINITY);
    // Waits up to `timeoutMs`; true when the process ended (status in `exitCode`:
    // the exit status, or 128 + signal number when a signal ended it).
    bool waitForExit(int timeoutMs, int* exitCode);
    void kill();
    bool running() const { return pid > 0; }
    pid_t processId() const { return pid; }

private:
    pid_t pid = -1;
};

} // namespace TestSupport
