#include "app/Application.h"
#include "app/EngineStart.h"
#include "app/GameFolder.h"
#include "app/InputState.h"
#include "app/GameStates.h"
#include "app/LevelFlowSteps.h"
#include "app/LoaderFrameListener.h"
#include "app/World.h"
#include "app/WindowSize.h"
#include "app/Platform.h"
#include "app/StateObjects.h"
#include "app/StateFlags.h"
#include "audio/AudioDevice.h"
#include "audio/SoundTables.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OIS/OISException.h>
#include <OIS/OISInputManager.h>
#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>
#include <OgreArchiveManager.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

std::string gVersionText = "1.0";
std::string gInstallationId;
std::string gBaseDir;
std::string gUiPath;
Ogre::Root* gRoot = nullptr;
Ogre::RenderWindow* gWindow = nullptr;
Ogre::OverlaySystem* gOverlaySystem = nullptr;
unsigned long gHWnd = 0;
OIS::InputManager* gInputManager = nullptr;
OIS::Keyboard* gKeyboard = nullptr;
OIS::Mouse* gMouse = nullptr;
OIS::JoyStick* gJoystick = nullptr;
bool gNoMouse = false;
bool gNoJoystick = false;
float gWindowWidth = 0, gWindowHeight = 0;
float gHalfWidth = 0, gHalfHeight = 0;
bool gUpdateAvailable = false;
std::string gProfilesPath;
CProfileStore* gProfileStore = nullptr;
CResourceSetLoader* gResourceSetLoader = nullptr;
CResourceCache* gResourceCache = nullptr;
ScrambledZipFactory* gScrambledZipFactory = nullptr;

namespace {

void logNormal(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

// OGRE's plug-ins live in a folder of their own that the library search
// path does not cover, so they are loaded by full path.
std::string pluginDir()
{
    const char* overridden = std::getenv("ZELQAR_PLUGIN_DIR");
    return std::string(overridden && *overridden ? overridden : ZELQAR_OGRE_PLUGIN_DIR) + "/";
}

void logNoJoystick()
{
    logNormal("WARNING - You don't have any gamepads/joypads/joysticks attached to the computer");
    gNoJoystick = true;
}

void runFrameLoop()
{
    gStateSwitch.switchTo(gLoaderListener);
    while (gRunning) {
        OgreBites::WindowEventUtilities::messagePump();
        followWindowSize();
        gRunning = gRoot->renderOneFrame();
        if (gWindow->isClosed())
            gRunning = false;
    }
}

void logCritical(const std::string& text)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(text, Ogre::LML_CRITICAL);
    else
        std::cerr << text << std::endl;
}

// Runs when the game leaves main, however it leaves.
struct CExitGuard {
    ~CExitGuard();
};

// The sounds stream from the cache's bytes on the mixer thread, so they and
// the device go before the cache does.
CExitGuard::~CExitGuard()
{
    shutdownAudio();
    delete gResourceCache;
    gResourceCache = nullptr;
    destroyStateObjects();
}

} // namespace

void loadPlugins()
{
    const std::string dir = pluginDir();
    gRoot->loadPlugin(dir + "RenderSystem_GL");
    gRoot->loadPlugin(dir + "Plugin_OctreeSceneManager");
    logNormal("Plugin_CgProgramManager is not used on this platform: every material is fixed-function");
    // Images (PNG) need a codec plug-in of their own.
    gRoot->loadPlugin(dir + "Codec_STBI");
}

void addUserInterfaceLocation()
{
    gUiPath = gBaseDir + "res_rocket/";
    for (char& c : gUiPath)
        if (c == '\\')
            c = '/';
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("Rocket", true);
    groups.addResourceLocation(gUiPath, "FileSystem", "Rocket", false);
}

void createInputSystem()
{
    gWindow->getCustomAttribute("WINDOW", &gHWnd);
    std::ostringstream handle;
    handle << gHWnd;
    OIS::ParamList params;
    params.insert({"WINDOW", handle.str()});
    // The game must not take the desktop's keyboard and pointer away.
    params.insert({"x11_keyboard_grab", "false"});
    params.insert({"x11_mouse_grab", "false"});
    gInputManager = OIS::InputManager::createInputSystem(params);
}

void createInputDevices()
{
    if (gInputManager->getNumberOfDevices(OIS::OISKeyboard) == 0)
        logNormal("WARNING - You don't have any keyboards attached to the computer :)");
    else
        gKeyboard = static_cast<OIS::Keyboard*>(gInputManager->createInputObject(OIS::OISKeyboard, true));

    if (gInputManager->getNumberOfDevices(OIS::OISMouse) == 0) {
        logNormal("WARNING - You don't have a mouse attached to the computer :)");
        gNoMouse = true;
    } else {
        gMouse = static_cast<OIS::Mouse*>(gInputManager->createInputObject(OIS::OISMouse, true));
    }

    if (gInputManager->getNumberOfDevices(OIS::OISJoyStick) == 0) {
        logNoJoystick();
        return;
    }
    try {
        // Its callback comes with the warm-up into joystick-steered play.
        gJoystick = static_cast<OIS::JoyStick*>(gInputManager->createInputObject(OIS::OISJoyStick, true));
    } catch (const OIS::Exception&) {
        // A pad that is listed but cannot be opened counts as none.
        gJoystick = nullptr;
        logNoJoystick();
    }
}

void takeWindowMetrics()
{
    unsigned int width, height, depth;
    int left, top;
    gWindow->getMetrics(width, height, depth, left, top);
    if (gMouse) {
        const OIS::MouseState& state = gMouse->getMouseState();
        state.width = int(width);
        state.height = int(height);
    }
}

void takeWindowSize()
{
    unsigned int width = gWindow->getWidth();
    unsigned int height = gWindow->getHeight();
    gWindowWidth = float(width);
    gWindowHeight = float(height);
    gHalfWidth = float(width / 2);
    gHalfHeight = float(height / 2);
}

void registerArchiveType()
{
    gScrambledZipFactory = OGRE_NEW ScrambledZipFactory();
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(gScrambledZipFactory);
}

// Created in the global pool before any location is added: adding a
// location to a missing group would create it outside the pool.
void addCommonLocations()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("Common", true);
    groups.addResourceLocation(gBaseDir + "res_hud", "FileSystem", "Common", false);
    groups.addResourceLocation(gBaseDir + "res/common.oz", "OZ", "Common", false);
    groups.addResourceLocation(gBaseDir + "res/a.oz", "OZ", "Common", false);
}

void runApplication(const std::string& notSaving)
{
    CEngineStart start;
    start.notSaving = notSaving;
    start.logFile = gBaseDir + "Ogre.log";
    start.profilesFile = gBaseDir + "profiles.dat";
    start.windowTitle = "Zelqar";
    start.interactive = true;
    if (!startEngine(start))
        return;
    gResourceSetLoader->load();
    buildWorld();
    runFrameLoop();
    submitOwedHiscore();
    // A game over the disk refused is not handed back at the next start
    // when the disk takes it now.
    gProfileStore->writeUnsaved();
}

int runMain(const char* programPath)
{
    gBaseDir = baseDirFromProgramPath(executablePath(programPath));
    const CFolderClaim claim = claimGameFolder(gBaseDir);
    if (claim.state == FolderClaim::IN_USE) {
        std::cerr << folderInUseNotice(gBaseDir) << std::endl;
        return 1;
    }
    CExitGuard guard;
    try {
        runApplication(claim.cause);
    } catch (const Ogre::Exception& e) {
        logCritical("Engine error: " + e.getFullDescription());
        return 1;
    } catch (const std::exception& e) {
        logCritical(std::string("Error: ") + e.what());
        return 1;
    }
    return 0;
}
