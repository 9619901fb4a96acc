#pragma once
// What the load program measures with: a clock, percentiles of samples,
// the service's resident memory, descriptors and CPU time, and loopback
// addresses to send from.

#include <atomic>
#include <chrono>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

using LoadClock = std::chrono::steady_clock;

double secondsSince(LoadClock::time_point start);
double millisecondsSince(LoadClock::time_point start);
LoadClock::time_point secondsFromNow(double seconds);

// The `fraction` (0 to 1) percentile of `samples`; 0 without samples.
double percentile(std::vector<double> samples, double fraction);

// Raises `most` to `value` when that is more, from any thread.
template <class T>
void raiseTo(std::atomic<T>& most, T value)
{
    T seen = most;
    while (value > seen && !most.compare_exchange_weak(seen, value)) {
    }
}

// The resident memory of process `pid` in MiB; 0 when it cannot be read.
double residentMiB(pid_t pid);
// The descriptors process `pid` has open: its connections, mostly.
int openDescriptors(pid_t pid);
// The CPU time process `pid` has taken, in seconds, its threads' together.
double cpuSeconds(pid_t pid);
// Whether process `pid` has ended (it may wait for its parent as a zombie).
bool hasExited(pid_t pid);

// The most resident memory and descriptors of a process while it is watched.
class CServiceWatch {
public:
    explicit CServiceWatch(pid_t pid);
    ~CServiceWatch();
    // Ends the watch; the figures stay.
    void stop();
    double mostResidentMiB() const { return mostMiB; }
    int mostDescriptors() const { return mostOpen; }

private:
    pid_t pid;
    std::atomic<bool> watching{true};
    std::atomic<double> mostMiB{0};
    std::atomic<int> mostOpen{0};
    std::thread sampler;
};

// The crowd's addresses, by index: 127.0.0.2 up to 127.0.0.(1 + `addresses`).
constexpr int CROWD_ADDRESSES = 50;
std::string crowdAddress(int index, int addresses = CROWD_ADDRESSES);
// Honest clients' addresses beside a crowd, by index: 127.0.1.1 up, one
// each, none of the crowd's.
std::string playerAddress(int index);

// A connection from `from` to 127.0.0.1:`port`, under way when not
// `blocking`; -1 when it failed at once.
int connectFrom(const std::string& from, int port, bool blocking);

// Prints one figure: "NAME: VALUE UNIT".
void printFigure(const std::string& name, double value, const std::string& unit);
