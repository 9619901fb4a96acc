/*
 * Polls a condition against a deadline on the steady clock, asking before it looks at the time, so
 * even a zero time-out asks `done` once.
 */
#include "tests/support/Patience.h"

#include <chrono>
#include <thread>

namespace TestSupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace TestSupport
