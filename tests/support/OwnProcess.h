#pragma once
// A test of a library that reads its settings once per process (OpenAL
// Soft its configuration file) needs a process of its own: run among other
// tests, it runs again alone in a child of this test program.

namespace TestSupport {

// This process runs a single test.
bool runningAlone();

// True where the running test's body is to run: in a process that runs it
// alone. Elsewhere it runs the test in a child, records the child's result
// as this test's, and returns false.
bool runsInOwnProcess();

} // namespace TestSupport
