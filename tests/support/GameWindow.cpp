#include "tests/support/GameWindow.h"
#include "app/Application.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/TestPaths.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreArchiveManager.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <Overlay/OgreOverlaySystem.h>

#include <fstream>

namespace TestSupport {

namespace {

void openWindow(const std::string& name)
{
    (new Ogre::LogManager())->createLog(testOutputPath(name + "-Ogre.log"), true, false);
    gRoot = new Ogre::Root("", "", "");
    const std::string plugins = std::string(ZELQAR_OGRE_PLUGIN_DIR) + "/";
    gRoot->loadPlugin(plugins + "RenderSystem_GL");
    gRoot->loadPlugin(plugins + "Plugin_OctreeSceneManager");
    gRoot->loadPlugin(plugins + "Codec_STBI");
    gOverlaySystem = new Ogre::OverlaySystem();
    gRoot->setRenderSystem(gRoot->getAvailableRenderers().front());
    gRoot->initialise(false);
    gWindow = gRoot->createRenderWindow(name, 800, 600, false);
    OgreBites::WindowEventUtilities::_addRenderWindow(gWindow);
    gWindowWidth = 800;
    gWindowHeight = 600;
    gHalfWidth = 400;
    gHalfHeight = 300;
}

void addGameLocations()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    gUiPath = gBaseDir + "res_rocket/";
    groups.createResourceGroup("Rocket", true);
    groups.addResourceLocation(gUiPath, "FileSystem", "Rocket", false);
    gScrambledZipFactory = OGRE_NEW ScrambledZipFactory();
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(gScrambledZipFactory);
    groups.createResourceGroup("Common", true);
    groups.addResourceLocation(gBaseDir + "res_hud", "FileSystem", "Common", false);
    groups.addResourceLocation(gBaseDir + "res/common.oz", "OZ", "Common", false);
    groups.addResourceLocation(gBaseDir + "res/a.oz", "OZ", "Common", false);
}

} // namespace

void startGameInWindow(const std::string& name)
{
    gBaseDir = gameDir() + "/";
    openWindow(name);
    addGameLocations();
    gResourceCache = new CResourceCache;
    gResourceSetLoader = new CResourceSetLoader;
    gProfilesPath = makeScratchDir(name) + "profiles.dat";
    gProfileStore = new CProfileStore;
    gProfileStore->open();
}

Ogre::Image loadPicture(const std::string& path)
{
    Ogre::Image image;
    std::ifstream file(path, std::ios::binary);
    Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&file, false));
    image.load(stream, "png");
    return image;
}

} // namespace TestSupport
