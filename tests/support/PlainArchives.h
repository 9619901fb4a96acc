#pragma once
// The game's scrambled archives turned back into plain zips, so that tests
// can read them through OGRE's own "Zip" archive type.

#include <string>
#include <vector>

namespace TestSupport {

struct ArchiveContents {
    std::string path;                 // under res/, e.g. "hero/hero.oz"
    std::vector<std::string> members; // exact member names
};

// Every archive of build/game/res/ with the members it must hold.
const std::vector<ArchiveContents>& gameArchives();

// XORs the archive with the resource key into `plainZip`; false when the
// archive cannot be read or written.
bool unscrambleArchive(const std::string& scrambled, const std::string& plainZip);

// Unscrambles every archive into a scratch folder; returns each plain zip's
// path in the order of gameArchives().
std::vector<std::string> unscrambleGameArchives(const std::string& scratchName);

} // namespace TestSupport
