#pragma once
// The real game's log as it grows. The game says there what a test needs to
// wait for (a screen that takes a skip, a menu form shown, a level begun),
// by its own clock; the wall clock is no stand-in for it, since a loaded
// machine stretches it.

#include "tests/support/Patience.h"

#include <string>

namespace TestSupport {

class GameLog {
public:
    explicit GameLog(std::string path);
    // The next line after the last one found that holds `text`; empty when
    // none has come within `timeoutMs`.
    std::string waitFor(const std::string& text, int timeoutMs = PATIENCE_MS);

private:
    std::string path;
    std::string::size_type searchedTo = 0;
};

// The number after `word` in a log line, -1 when there is none.
int numberAfter(const std::string& line, const std::string& word);

} // namespace TestSupport
