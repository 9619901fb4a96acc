#pragma once
// How long a test waits for the game, a program it runs or a server to do
// what it is about to do. A wait ends as soon as what it waits for is there,
// so only a failing test waits a bound out: the bounds are set for a machine
// whose cores are all taken twice over, not for a quiet one, and stay short
// of ctest's time-out.

#include <functional>

namespace TestSupport {

// A step the game or a program takes: a window, a screen, a form, an exit.
constexpr int PATIENCE_MS = 120000;

// Asks `done` until it holds, every few milliseconds; false when it still
// does not after `timeoutMs`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = PATIENCE_MS);

} // namespace TestSupport
