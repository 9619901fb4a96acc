// The asset generator: `zelqar_assets <data folder> <res folder>` makes every
// member of the game's ".oz" archives and writes the archives listed in
// <data folder>/archives.txt into <res folder>, creating its sub-folders.

#include "tools/assets/AssetStore.h"
#include "tools/assets/MeshExport.h"
#include "tools/assets/ScrambledZipWriter.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

namespace {

// One archive to write: its path below the res folder and its members in listed order.
struct CArchivePlan {
    std::string path;
    std::vector<std::string> members;
};

// Reads a list where a line starting in the first column names an archive and the indented lines
// below it name its members. A '#' counts as a comment only in the first column.
std::vector<CArchivePlan> readArchiveList(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::vector<CArchivePlan> plans;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        // Drops blanks and a carriage return at the end. For two spaces, "hero.png" and one space,
        // first is 2, the last kept index is 9, and the length is 8.
        const std::string name = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (first == 0)
            plans.push_back({name, {}});
        else if (!plans.empty())
            plans.back().members.push_back(name);
        else
            throw std::runtime_error("member before any archive in " + file);
    }
    return plans;
}

// Demands an exact match between the list and the generated members: each listed name must exist
// and be listed once, and each generated one must be placed.
void writeArchives(const std::vector<CArchivePlan>& plans, const std::string& resDir)
{
    std::set<std::string> placed;
    for (const CArchivePlan& plan : plans) {
        MemberList members;
        for (const std::string& m : plan.members) {
            auto found = gMemberFiles.find(m);
            if (found == gMemberFiles.end())
                throw std::runtime_error("no generator made " + m + " for " + plan.path);
            // insert reports false for a name already seen, which also catches a repeat within one
            // archive.
            if (!placed.insert(m).second)
                throw std::runtime_error(m + " is listed in two archives");
            // Only the address of the stored data is passed on, so the entries of gMemberFiles
            // must stay in place until the archive is written.
            members.emplace_back(m, &found->second);
        }
        const std::filesystem::path target = std::filesystem::path(resDir) / plan.path;
        std::filesystem::create_directories(target.parent_path());
        writeScrambledZip(target.string(), members);
    }
    // This check needs the full set of placed names, so it comes after the loop; by then the
    // archives are on disk and only the exit code tells of the failure.
    for (const auto& entry : gMemberFiles)
        if (!placed.count(entry.first))
            throw std::runtime_error(entry.first + " was made but belongs to no archive");
}

} // namespace

// Returns 2 for wrong arguments, 1 for a failure and 0 for success. The archive list is read
// before the generators run, so a malformed one stops the build early. Meshes come before textures
// because the body painter looks up mesh bounds.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: zelqar_assets <data folder> <res folder>\n";
        return 2;
    }
    // Zip time stamps are local time: fix the zone so every build agrees.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new zone now, before the generators and their threads start.
    tzset();
    try {
        const std::string dataDir = argv[1], resDir = argv[2];
        gDataDir = dataDir;
        const std::vector<CArchivePlan> plans = readArchiveList(dataDir + "/archives.txt");
        std::filesystem::create_directories(resDir);
        const std::string scratch = resDir + "/.generator";
        std::filesystem::create_directories(scratch);
        startMeshEngine(scratch);
        generateMeshes();
        generateTextures();
        generateScripts();
        stopMeshEngine();
        writeArchives(plans, resDir);
        std::filesystem::remove_all(scratch);
    } catch (const std::exception& e) {
        std::cerr << "zelqar_assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
