/*
 * Builds a one-profile store from scratch: any earlier file is removed and gProfilesPath set
 * before the store opens, then level and lives go into the current profile before it is saved.
 */
#include "tools/bench/SavedGame.h"
#include "app/Application.h"
#include "resources/ProfileStore.h"

#include <filesystem>

namespace Bench {

namespace {

constexpr int LIVES = 9;

} // namespace

bool writeSavedGame(const std::string& profilesFile, int level)
{
    std::filesystem::remove(profilesFile);
    gProfilesPath = profilesFile;
    CProfileStore store;
    store.open();
    if (!store.create("Bench"))
        return false;
    store.current.level = level;
    store.current.lives = LIVES;
    return store.save(0);
}

} // namespace Bench
