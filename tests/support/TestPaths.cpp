#include "tests/support/TestPaths.h"

#include <filesystem>

namespace TestSupport {

std::string makeScratchDir(const std::string& name)
{
    std::filesystem::path dir = testOutputPath("scratch/" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

} // namespace TestSupport
