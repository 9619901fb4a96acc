#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace TestSupport {

Watchdog::Watchdog(std::chrono::seconds bound, std::string what)
    : what(std::move(what))
    , watcher([this, bound] { watch(bound); })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    watcher.join();
}

void Watchdog::watch(std::chrono::seconds bound)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, bound, [this] { return done; }))
        return;
    // GoogleTest prints the failure at once; the hung thread never returns
    // to let the run go on.
    ADD_FAILURE() << what << " did not end within " << bound.count() << " s";
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

} // namespace TestSupport
