// Writes the binary seeds of the fuzz targets into the folder it is given,
// one sub-folder per target: small zip archives made with libzip (plain:
// the archive target scrambles its input itself), profile files made by
// the game's own profile store, and version replies as long as the client
// takes and one byte longer.
//
//   zelqar_fuzz_seed_writer FOLDER

#include "app/Application.h"
#include "online/HttpClient.h"
#include "resources/ProfileStore.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ScrambledFiles.h"

#include <cstdio>
#include <filesystem>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

const std::string SCRIPT = "material seed\n{\n technique\n {\n  pass\n  {\n  }\n }\n}\n";

void writeArchives(const std::string& folder)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    writeScrambledArchive(folder + "members.zip",
                          {{"hero.mesh", std::string(200, 'm'), false},
                           {"notes.txt", text, true},
                           {"textures/", "", true},
                           {"textures/panel.png", "not really a picture", false},
                           {"seed.material", SCRIPT, true}},
                          0);
    writeScrambledArchive(folder + "empty-member.zip", {{"empty.txt", "", true}}, 0);

    // A script whose data ends before its declared size.
    writeScrambledArchive(folder + "cut-script.zip", {{"seed.material", SCRIPT, true}}, 0);
    std::string zip = readFileBytes(folder + "cut-script.zip");
    DeclaredSizes sizes = declaredSizes(zip, "seed.material");
    setDeclaredSizes(zip, "seed.material", sizes.packed, sizes.unpacked + 100);
    writeFileBytes(folder + "cut-script.zip", zip);
}

void writeProfiles(const std::string& folder)
{
    headlessRoot(); // the store logs through the engine
    gProfilesPath = folder + "three-profiles.dat";
    {
        CProfileStore store;
        store.open();
        for (const char* name : {"Ada", "Bob", "Cyd"})
            store.create(name);
        store.current.score = 12345;
        store.current.level = 7;
        store.current.awards[3] = 1;
        store.save(store.activeIndex);
    }
    std::string bytes = readFileBytes(gProfilesPath);
    std::string edited = bytes;
    edited[24] = char(edited[24] + 1); // lives changed outside the game
    writeFileBytes(folder + "edited-lives.dat", edited);
    writeFileBytes(folder + "cut-record.dat", bytes.substr(0, bytes.size() - 70));
}

// A reply of `length` bytes in pieces of 255, each after its length byte.
std::string versionReplyInPieces(std::size_t length)
{
    std::string input;
    for (std::size_t left = length; left > 0;) {
        std::size_t piece = std::min<std::size_t>(left, 255);
        input += char(piece);
        input += std::string(piece, '9');
        left -= piece;
    }
    return input;
}

void writeVersionReplies(const std::string& folder)
{
    writeFileBytes(folder + "at-the-limit", versionReplyInPieces(HTTP_REPLY_LIMIT));
    writeFileBytes(folder + "past-the-limit", versionReplyInPieces(HTTP_REPLY_LIMIT + 1));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelqar_fuzz_seed_writer FOLDER\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    for (const char* target : {"scrambled_archive", "profile_file", "version_reply"})
        fs::create_directories(folder + target);
    writeArchives(folder + "scrambled_archive/");
    writeProfiles(folder + "profile_file/");
    writeVersionReplies(folder + "version_reply/");
    return 0;
}
