// The common group in the game's own window: every level shares it, so the
// world loads it once, and level builds, their teardowns and returns to the
// title neither load nor unload any of it again. Its mipmapped textures
// carry levels made from their pictures.

#include "app/Application.h"
#include "app/GameReset.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/StateFlags.h"
#include "resources/MipmappedTextures.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace TestSupport;

namespace {

const char* const COMMON = "Common";

// What the engine loads or removes of the common group.
class CCommonGroupWatch : public Ogre::ResourceGroupListener {
public:
    CCommonGroupWatch() { Ogre::ResourceGroupManager::getSingleton().addResourceGroupListener(this); }
    ~CCommonGroupWatch() override { Ogre::ResourceGroupManager::getSingleton().removeResourceGroupListener(this); }
    void resourceGroupLoadStarted(const Ogre::String& group, size_t) override
    {
        if (group == COMMON)
            events.push_back("group load");
    }
    void resourceLoadStarted(const Ogre::ResourcePtr& resource) override { note("load", resource); }
    void resourceRemove(const Ogre::ResourcePtr& resource) override { note("remove", resource); }
    std::vector<std::string> events;

private:
    void note(const char* what, const Ogre::ResourcePtr& resource)
    {
        if (resource->getGroup() == COMMON)
            events.push_back(std::string(what) + " " + resource->getName());
    }
};

// The common group's pictures, materials and meshes that are not loaded.
std::vector<std::string> unloadedCommonResources()
{
    std::vector<std::string> unloaded;
    for (Ogre::ResourceManager* manager :
         {static_cast<Ogre::ResourceManager*>(Ogre::TextureManager::getSingletonPtr()),
          static_cast<Ogre::ResourceManager*>(Ogre::MaterialManager::getSingletonPtr()),
          static_cast<Ogre::ResourceManager*>(Ogre::MeshManager::getSingletonPtr())}) {
        auto resources = manager->getResourceIterator();
        while (resources.hasMoreElements()) {
            Ogre::ResourcePtr resource = resources.getNext();
            if (resource->getGroup() == COMMON && !resource->isLoaded())
                unloaded.push_back(resource->getName());
        }
    }
    return unloaded;
}

size_t commonTextureCount()
{
    size_t count = 0;
    auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
    while (textures.hasMoreElements())
        count += textures.getNext()->getGroup() == COMMON;
    return count;
}

// A level as the loader builds it for the active profile.
void buildLevel(int level)
{
    gProfileStore->current.level = level;
    gInMenu = false;
    gInGame = true;
    gResourceSetLoader->load();
    gLevel = level;
    buildLoadedLevel();
    renderTicks(2);
}

// A game given up: the level torn down, the title's resource set back.
void returnToTitle()
{
    resetPlay();
    gInGame = false;
    gInMenu = true;
    gResourceSetLoader->load();
    renderTicks(2);
}

// The mean colour of a picture's first level, and of a texture's last.
Ogre::ColourValue meanColour(const Ogre::Image& picture)
{
    Ogre::ColourValue sum(0, 0, 0, 0);
    for (size_t y = 0; y < picture.getHeight(); ++y)
        for (size_t x = 0; x < picture.getWidth(); ++x)
            sum += picture.getColourAt(x, y, 0);
    return sum / float(picture.getWidth() * picture.getHeight());
}

Ogre::ColourValue smallestLevel(const Ogre::TexturePtr& texture)
{
    Ogre::HardwarePixelBufferSharedPtr level = texture->getBuffer(0, texture->getNumMipmaps());
    Ogre::Image pixel(Ogre::PF_BYTE_RGBA, Ogre::uint32(level->getWidth()), Ogre::uint32(level->getHeight()));
    level->blitToMemory(pixel.getPixelBox());
    return pixel.getColourAt(0, 0, 0);
}

void expectSmallestLevelIsMean(const Ogre::TexturePtr& texture, const Ogre::Image& picture)
{
    Ogre::ColourValue mean = meanColour(picture), last = smallestLevel(texture);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(last[channel], mean[channel], 0.03f) << "channel " << channel;
}

// The engine's log line of the texture's load.
std::string loadLine(const std::string& logPath, const std::string& texture)
{
    std::ifstream log(logPath);
    const std::string start = "Texture '" + texture + "': Loading";
    for (std::string line; std::getline(log, line);)
        if (line.find(start) != std::string::npos)
            return line;
    return "";
}

} // namespace

TEST(CommonGroup, LoadsWithTheWorldAndStaysThroughBuildsTeardownsAndTheTitle)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("common-group");
    ASSERT_GT(commonTextureCount(), 20u);
    EXPECT_EQ(unloadedCommonResources(), std::vector<std::string>()) << "loaded with the world";

    CCommonGroupWatch watch;
    buildLevel(1);
    buildLevel(2);
    returnToTitle();
    buildLevel(11);
    for (const std::string& event : watch.events)
        ADD_FAILURE() << "common group: " << event;
    EXPECT_EQ(unloadedCommonResources(), std::vector<std::string>());
}

TEST(CommonGroup, MipmappedTexturesCarryEveryLevelMadeFromTheirPicture)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("common-mipmaps");
    buildLevel(1);
    const std::string log = testOutputPath("common-mipmaps-Ogre.log");
    // The wide effects atlas, a tall shot, and the ship's body of the level's own group.
    const std::pair<const char*, const char*> textures[] = {
        {"effects.png", COMMON}, {"power_laser.png", COMMON}, {"hero.png", CURRENT_RESOURCES_GROUP}};
    for (const auto& [name, group] : textures) {
        SCOPED_TRACE(name);
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(name, group);
        ASSERT_TRUE(texture && texture->isLoaded());
        Ogre::Image picture;
        picture.load(name, group);
        EXPECT_EQ(texture->getNumMipmaps(), fullMipmapChain(picture.getWidth(), picture.getHeight()));
        EXPECT_NE(loadLine(log, name).find(" custom mipmaps"), std::string::npos)
            << "levels made here, not by the renderer: " << loadLine(log, name);
        expectSmallestLevelIsMean(texture, picture);
        // The engine's own load from the plain picture, as after a lost device.
        texture->reload();
        expectSmallestLevelIsMean(texture, picture);
    }
}
