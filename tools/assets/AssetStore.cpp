#include "tools/assets/AssetStore.h"

#include <stdexcept>

std::map<std::string, std::string> gMemberFiles;
std::map<std::string, CMeshBounds> gMeshBounds;
std::string gDataDir;

void storeMember(const std::string& name, const std::string& bytes)
{
    if (!gMemberFiles.emplace(name, bytes).second)
        throw std::runtime_error("member made twice: " + name);
}
