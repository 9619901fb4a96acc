/*
 * Swaps the engine's resources and sounds when the phase changes. load empties the group and
 * releases the old effects, then the state flags choose which archives and sounds come in, and the
 * engine parses, prepares and loads the result. For a level, the active profile's level number
 * picks a row of the archive table, and the outcome of the sequence fetch is left in
 * downloadFailed.
 */
#include "resources/ResourceSetLoader.h"
#include "app/Application.h"
#include "app/StateFlags.h"
#include "app/TextConversion.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "online/LevelGroupDownload.h"
#include "resources/MipmappedTextures.h"
#include "resources/ProfileStore.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <vector>

const char* const CURRENT_RESOURCES_GROUP = "CurrentResources";

namespace {

// Row 0 serves level group 1. Paths are relative to gBaseDir.
const std::vector<std::string> LEVEL_GROUP_ARCHIVES[LEVEL_GROUPS] = {
    {"res/enemy_group_1.oz", "res/boss1.oz", "res/level1_10/bgs.oz"},
    {"res/enemy_group_1.oz", "res/boss2.oz", "res/level11_20/bgs.oz"},
    {"res/enemy_group_1.oz", "res/enemy_group_2.oz", "res/boss2.oz", "res/boss3.oz",
     "res/level21_30/bgs.oz"},
    {"res/enemy_group_1.oz", "res/enemy_group_2.oz", "res/enemy_group_3.oz", "res/boss4.oz",
     "res/level31_40/bgs.oz"},
    {"res/enemy_group_1.oz", "res/enemy_group_2.oz", "res/enemy_group_3.oz", "res/enemy_group_4.oz",
     "res/boss2.oz", "res/boss5.oz", "res/level41_50/bgs.oz"},
};

// The group is always made in the global pool, so that resources in it
// are found by name from every other group.
void recreateGroup()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // On the first load there is no group to take down. Later the old one must go first, since
    // OGRE refuses to create a group whose name exists.
    if (groups.resourceGroupExists(CURRENT_RESOURCES_GROUP)) {
        groups.unloadResourceGroup(CURRENT_RESOURCES_GROUP);
        groups.clearResourceGroup(CURRENT_RESOURCES_GROUP);
        groups.destroyResourceGroup(CURRENT_RESOURCES_GROUP);
    }
    groups.createResourceGroup(CURRENT_RESOURCES_GROUP, true);
}

void setJingle(const char* file)
{
    // The slot is overwritten without freeing what it held; load calls releaseEffects beforehand.
    gEffectTable[EFFECT_JINGLE] = new CSound(file);
}

// The level group (1 to 5) of a level, 0 when it has none.
int levelGroupOf(int level)
{
    if (level < 1 || level > LEVELS_PER_GROUP * LEVEL_GROUPS)
        return 0;
    // Subtracting 1 first keeps a group's last level in it: with 10 levels per group, level 10
    // gives 9 / 10 + 1 = 1 and level 11 gives 2.
    return (level - 1) / LEVELS_PER_GROUP + 1;
}

} // namespace

void CResourceSetLoader::addArchive(const std::string& relativePath)
{
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(
        gBaseDir + relativePath, "OZ", CURRENT_RESOURCES_GROUP, false);
}

void CResourceSetLoader::load()
{
    recreateGroup();
    releaseEffects();
    // The first flag that matches wins, so an unfinished intro hides the other two. With no match
    // the group stays empty.
    if (!gIntroDone) {
        addArchive("res/intro.oz");
        setJingle("vexo.oo");
    } else if (gInMenu) {
        addArchive("res/mm.oz");
        addArchive("res/logo.oz");
        setJingle("huge_flyby.oo");
    } else if (gInGame) {
        loadEffects();
        addArchive("res/hero/hero.oz");
        loadLevelArchives();
    }
    applyVolumes();

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Scripts are parsed here, so every archive must have been added by now.
    groups.initialiseAllResourceGroups();
    loadMipmappedTextures(CURRENT_RESOURCES_GROUP);
    groups.prepareResourceGroup(CURRENT_RESOURCES_GROUP, true, true);
    groups.loadResourceGroup(CURRENT_RESOURCES_GROUP, true, true);
}

// A level without a level group cannot be built: it is reported like a
// failed download, which shows the connection-error notice in its place.
void CResourceSetLoader::loadLevelArchives()
{
    int level = gProfileStore->current.level;
    int levelGroup = levelGroupOf(level);
    if (levelGroup == 0) {
        Ogre::LogManager::getSingleton().logMessage(
            "Level " + toString(level) + " belongs to no level group; nothing to build",
            Ogre::LML_NORMAL);
        // Only the level's own archives are left out; load still goes on with the hero archive.
        downloadFailed = true;
        return;
    }
    for (const std::string& archive : LEVEL_GROUP_ARCHIVES[levelGroup - 1])
        addArchive(archive);
    // A true result means failure. Each level build overwrites the flag, while intro and menu
    // loads leave it as it was.
    downloadFailed = fetchReinforcementSequences(levelGroup);
}
