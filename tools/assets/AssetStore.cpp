/*
 * Holds the generator's shared tables and adds members one thread at a time; a repeated name
 * throws and leaves the first file in place.
 */
#include "tools/assets/AssetStore.h"

#include <mutex>
#include <stdexcept>

std::map<std::string, std::string> gMemberFiles;
std::map<std::string, CMeshBounds> gMeshBounds;
std::string gDataDir;

void storeMember(const std::string& name, const std::string& bytes)
{
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    if (!gMemberFiles.emplace(name, bytes).second)
        throw std::runtime_error("member made twice: " + name);
}
