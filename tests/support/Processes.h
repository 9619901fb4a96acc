#pragma once
// Starting programs from tests without a shell: the real game, the local
// online service, xdotool, ImageMagick and Tesseract.

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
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
    // The next start's standard output and standard error go to these
    // files, made anew, instead of this process's own.
    void sendOutputTo(const std::string& outputPath, const std::string& errorPath);
    // Waits up to `timeoutMs`; true when the process ended (status in `exitCode`:
    // the exit status, or 128 + signal number when a signal ended it).
    bool waitForExit(int timeoutMs, int* exitCode);
    void kill();
    bool running() const { return pid > 0; }
    pid_t processId() const { return pid; }

private:
    pid_t pid = -1;
    std::string outputPath, errorPath;
};

// Runs `work` in a forked child; how the child ended: its exit status, or
// 128 + the signal that ended it.
int inChildProcess(const std::function<void()>& work);

// In a child process: goes on as a user whom file permissions bind ("nobody"
// when this is root); false when that cannot be done here.
bool becomeBoundUser();

// `argv` run as a user whom file permissions bind: unchanged for any user
// but root, and for root, whose writes no permission stops, under setpriv
// as "nobody". Empty when root cannot run it so here, or "nobody" cannot
// reach the program.
std::vector<std::string> asBoundUser(const std::vector<std::string>& argv);

} // namespace TestSupport
