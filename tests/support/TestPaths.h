#pragma once
// Where the tests find the built game and where they leave what they write.

#include <string>

namespace TestSupport {

// build/game/, the runnable game folder.
inline std::string gameDir() { return ZELQAR_GAME_DIR; }

// The source tree's tests/ folder (fixtures live beside the tests).
inline std::string testSourceDir() { return ZELQAR_TEST_SOURCE_DIR; }

// build/test-output/<name>; pictures and logs of the tests go there.
inline std::string testOutputPath(const std::string& name)
{
    return std::string(ZELQAR_TEST_OUTPUT_DIR) + "/" + name;
}

// A fresh, empty scratch folder under build/test-output/scratch/.
std::string makeScratchDir(const std::string& name);

// A private copy of the game folder in a fresh scratch folder: the
// executable itself (its own folder is where it keeps its files) and links
// to the data folders. Returns the folder with a trailing '/'.
std::string privateGameFolder(const std::string& name);

// The same copy made in `folder`, which exists and ends with '/'.
std::string gameFolderIn(const std::string& folder);

} // namespace TestSupport
