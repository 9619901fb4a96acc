#pragma once
// Measures of screenshots, worked out by ImageMagick, for the tests that
// watch the real game's window.

#include <string>

namespace TestSupport {

// Share of the pixels that are clearly lit (0 to 1; -1 when unreadable).
double litShare(const std::string& png);

// Mean difference of two pictures, 0 for equal ones.
double difference(const std::string& a, const std::string& b);

// Screenshots the window until one is lit, differs from `unlike` (when
// given) and has stopped changing (its fade-in is over); it is kept as
// build/test-output/<name>.png and its path returned, empty after
// `timeoutMs`.
std::string waitForSteadyPicture(unsigned long window, const std::string& name, const std::string& unlike,
                                 int timeoutMs);

} // namespace TestSupport
