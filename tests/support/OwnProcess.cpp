/*
 * Reruns the current test by itself through a gtest filter that names just this test; the child
 * then counts a single test to run and takes the direct path, so the nesting ends after one level.
 */
#include "tests/support/OwnProcess.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TestSupport {

bool runningAlone()
{
    return ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
}

bool runsInOwnProcess()
{
    if (runningAlone())
        return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string output;
    int status = runProgram(
        {program, std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}, &output);
    EXPECT_EQ(status, 0) << output;
    return false;
}

} // namespace TestSupport
