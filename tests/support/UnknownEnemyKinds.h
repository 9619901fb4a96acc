#pragma once
// Under the tests an enemy kind that the game reports as unknown fails the
// running test, besides the log line play writes: a kind left out of one of
// the game's tables then shows in whichever test meets it. A test that hands
// the game such kinds on purpose collects them instead.

#include <vector>

namespace TestSupport {

// Sets the game's hook (gUnknownEnemyKindHook) for the rest of the process.
void failOnUnknownEnemyKinds();

// While one exists, reported kinds are kept here instead of failing the test.
class UnknownKindsExpected {
public:
    UnknownKindsExpected();
    ~UnknownKindsExpected();
    UnknownKindsExpected(const UnknownKindsExpected&) = delete;
    UnknownKindsExpected& operator=(const UnknownKindsExpected&) = delete;

    // The kinds reported so far, in order.
    const std::vector<int>& kinds() const { return reported; }

private:
    std::vector<int> reported;
};

} // namespace TestSupport
