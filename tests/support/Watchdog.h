#pragma once
// A bound on a piece of a test that could hang: a reader that never comes to
// its end would otherwise run into ctest's time-out with no word of where it
// hung. A hung thread cannot be stopped, so the bound fails the test with a
// message and ends the process.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

class Watchdog {
public:
    // Fails the running test with "`what` did not end within `bound`"
    // unless this object is destroyed first.
    Watchdog(std::chrono::seconds bound, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch(std::chrono::seconds bound);

    std::string what;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};

} // namespace TestSupport
