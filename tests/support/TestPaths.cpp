/*
 * Makes empty scratch folders and sets up game folders in them, with a copied executable and
 * linked data.
 */
#include "tests/support/TestPaths.h"
#include "tests/support/ImmutableFile.h"

#include <filesystem>

namespace TestSupport {

std::string makeScratchDir(const std::string& name)
{
    std::filesystem::path dir = testOutputPath("scratch/" + name);
    std::error_code refused;
    // The first try reports a refusal instead of throwing, so that permissions can be mended; a
    // second refusal does throw.
    std::filesystem::remove_all(dir, refused);
    if (refused) {
        makeWritableUnder(dir);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

std::string privateGameFolder(const std::string& name)
{
    return gameFolderIn(makeScratchDir(name));
}

std::string gameFolderIn(const std::string& folder)
{
    std::filesystem::copy_file(gameDir() + "/zelqar", folder + "zelqar");
    for (const char* data : {"res", "res_hud", "res_rocket"})
        std::filesystem::create_directory_symlink(gameDir() + "/" + data, folder + data);
    return folder;
}

} // namespace TestSupport
