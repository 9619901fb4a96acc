// A damaged or hostile ".oz" archive. The input is the plain zip; it is
// scrambled on its way to the disk, so the fuzzer works on zip structure.
// Every member is read as the engine's readers read: until eof(), which
// must come, and never past the declared size.

#include "resources/ScrambledZip.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ScrambledFiles.h"

#include <OgreException.h>

using FuzzInput::require;

namespace {

void readAsTheEngineDoes(const Ogre::DataStreamPtr& stream)
{
    std::string whole = stream->getAsString();
    require(whole.size() == stream->size());

    stream->seek(0);
    char chunk[61];
    size_t reads = 0, got = 0;
    while (!stream->eof()) {
        got += stream->read(chunk, sizeof chunk);
        require(++reads <= stream->size() / sizeof chunk + 1);
    }
    require(got == stream->size() && stream->tell() == stream->size());

    size_t middle = stream->size() / 2;
    stream->seek(middle);
    require(stream->tell() == middle);
    if (middle > 0) {
        stream->skip(-1);
        require(stream->tell() == middle - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzInput::scratchFolder("scrambled_archive") + "input.oz";
    TestSupport::headlessRoot(); // the archive logs through the engine
    TestSupport::writeScrambledFile(path, FuzzInput::text(data, size));

    ScrambledZip archive(path, "OZ");
    try {
        archive.load();
    } catch (const Ogre::InternalErrorException&) {
        return 0;
    }
    Ogre::FileInfoListPtr members = archive.listFileInfo(true, false);
    for (const Ogre::FileInfo& info : *members) {
        require(archive.exists(info.filename));
        try {
            readAsTheEngineDoes(archive.open(info.filename));
        } catch (const Ogre::InternalErrorException&) {
            // A damaged member: the game ends with this line.
        } catch (const Ogre::FileNotFoundException&) {
            // Listed in the central directory, but without a local entry.
        }
    }
    archive.find("*.material", false);
    archive.find("a/*", true, true);
    return 0;
}
