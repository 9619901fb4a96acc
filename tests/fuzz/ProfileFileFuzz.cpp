// A damaged or edited "profiles.dat". The store reads every record when it
// opens the file and repairs what it finds damaged; the menus then read,
// select and save. Whatever the file held, what the store leaves behind
// reads back sound, and a copy kept beside it holds the file as it was.

#include "app/Application.h"
#include "resources/ProfileGuard.h"
#include "resources/ProfileStore.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ScrambledFiles.h"

#include <filesystem>

using FuzzInput::require;

namespace {

void useAsTheMenusDo(CProfileStore& store)
{
    store.awardListText();
    store.countAwards();
    int firstUsed = -1;
    for (int i = 0; i < store.recordCount; ++i) {
        CProfileRecord record;
        if (store.peek(i, record) && record.name[0] != 0 && firstUsed < 0)
            firstUsed = i;
    }
    if (firstUsed >= 0 && store.select(firstUsed))
        store.save(store.activeIndex);
}

// Every copy is of the input, since nothing else was ever written over;
// each goes, so that the next input starts from none.
void keptCopiesHold(const std::string& path, const std::string& input)
{
    const std::filesystem::path file(path);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) != 0)
            continue;
        require(TestSupport::readFileBytes(entry.path().string()) == input);
        std::filesystem::remove(entry.path());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzInput::scratchFolder("profile_file") + "profiles.dat";
    TestSupport::headlessRoot(); // repairs are logged through the engine
    TestSupport::writeFileBytes(path, FuzzInput::text(data, size));
    gProfilesPath = path;
    {
        CProfileStore store;
        store.open();
        require(store.usedCount <= store.recordCount);
        require(store.activeIndex >= -1 && store.activeIndex < store.recordCount);
        useAsTheMenusDo(store);
    }
    CProfileStore again;
    again.open();
    for (int i = 0; i < again.recordCount; ++i) {
        CProfileRecord record;
        require(again.peek(i, record));
        require(record.name[0] == 0 || recordIsSound(record));
    }
    keptCopiesHold(path, FuzzInput::text(data, size));
    return 0;
}
