#include "tests/fuzz/FuzzInput.h"
#include "tests/support/TestPaths.h"

#include <unistd.h>

namespace FuzzInput {

std::string scratchFolder(const std::string& target)
{
    // Fuzzing runs several processes of one target at once (jobs, forks).
    return TestSupport::makeScratchDir("fuzz/" + target + "-" + std::to_string(::getpid()));
}

} // namespace FuzzInput
