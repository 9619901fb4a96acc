// Which textures get their levels made on the CPU, on the game's own
// engine in a window (only a render system can hold a texture). A texture
// whose declaration asks the engine for no generated levels, or for no
// levels at all, keeps that wish: it is the engine's to load as declared.

#include "resources/MipmappedTextures.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

const char* const GROUP = "MipmapWishes";

struct Declared {
    const char* name;
    int usage;
    Ogre::uint32 mipmaps;
    bool madeHere;
};

// A picture without levels of its own.
void writePicture(const std::string& path)
{
    Ogre::Image picture(Ogre::PF_BYTE_RGBA, 64, 32);
    for (Ogre::uint32 y = 0; y < 32; ++y)
        for (Ogre::uint32 x = 0; x < 64; ++x)
            picture.setColourAt(Ogre::ColourValue(x / 64.0f, y / 32.0f, 0.5f, 1), x, y, 0);
    picture.save(path);
}

} // namespace

TEST(MipmappedTexturesWindow, OnlyATextureThatAsksForGeneratedLevelsHasThemMadeHere)
{
    REQUIRE_DISPLAY();
    startGameInWindow("mipmap-wishes");
    const Declared textures[] = {
        {"generated.png", Ogre::TU_DEFAULT, Ogre::MIP_UNLIMITED, true},
        {"own-levels-only.png", Ogre::TU_STATIC_WRITE_ONLY, Ogre::MIP_UNLIMITED, false},
        {"no-levels.png", Ogre::TU_DEFAULT, 0, false},
    };
    const std::string dir = makeScratchDir("mipmap-wishes");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const Declared& declared : textures)
        writePicture(dir + declared.name);
    groups.createResourceGroup(GROUP);
    groups.addResourceLocation(dir, "FileSystem", GROUP);
    groups.initialiseResourceGroup(GROUP);
    for (const Declared& declared : textures) {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().create(declared.name, GROUP);
        texture->setUsage(declared.usage);
        texture->setNumMipmaps(declared.mipmaps);
    }

    loadMipmappedTextures(GROUP);
    for (const Declared& declared : textures)
        EXPECT_EQ(Ogre::TextureManager::getSingleton().getByName(declared.name, GROUP)->isLoaded(),
                  declared.madeHere)
            << declared.name << ": loaded before its group";

    // The group's load takes the others as they were declared.
    groups.loadResourceGroup(GROUP);
    for (const Declared& declared : textures)
        EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName(declared.name, GROUP)->isLoaded())
            << declared.name;
    groups.destroyResourceGroup(GROUP);
}
