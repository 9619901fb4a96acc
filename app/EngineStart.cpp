#include "app/EngineStart.h"
#include "app/Application.h"
#include "app/GameFolder.h"
#include "audio/AudioDevice.h"
#include "online/Endpoints.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"

#include <Bites/OgreBitesConfigDialog.h>
#include <Bites/OgreWindowEventUtilities.h>
#include <Overlay/OgreOverlaySystem.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <cstdlib>
#include <ctime>

namespace {

bool settingIs(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set && std::string(set) == value;
}

void chooseRenderSystem()
{
    const Ogre::RenderSystemList& renderers = gRoot->getAvailableRenderers();
    if (renderers.empty())
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "No render system is available",
                    "chooseRenderSystem");
    gRoot->setRenderSystem(renderers.front());
}

// OGRE's own call writes ogre.cfg after an Accept, and throws where it
// cannot; without saving the dialog starts from the same settings and
// writes nothing.
bool showConfigDialog(bool saving)
{
    Ogre::ConfigDialog* dialog = OgreBites::getNativeConfigDialog();
    if (saving)
        return gRoot->showConfigDialog(dialog);
    gRoot->restoreConfig();
    return !dialog || dialog->display();
}

// The configuration dialog, or (ZELQAR_NO_DIALOG=1) the last confirmed
// settings, else a window of 800 x 600. False when the user cancels.
bool configureEngine(bool saving)
{
    if (!settingIs("ZELQAR_NO_DIALOG", "1"))
        return showConfigDialog(saving);
    if (gRoot->restoreConfig())
        return true;
    Ogre::RenderSystem* renderSystem = gRoot->getRenderSystem();
    renderSystem->setConfigOption("Full Screen", "No");
    renderSystem->setConfigOption("Video Mode", "800 x 600");
    return true;
}

// The player's window, as configured; false when the dialog is cancelled.
bool openConfiguredWindow(const CEngineStart& start)
{
    openAudioDevice();
    if (!configureEngine(start.saving()))
        return false;
    std::srand(unsigned(std::time(nullptr)));
    gWindow = gRoot->initialise(true, start.windowTitle);
    return true;
}

void openFixedWindow(const CEngineStart& start)
{
    gRoot->initialise(false);
    gWindow = gRoot->createRenderWindow(start.windowTitle, start.windowWidth, start.windowHeight, false);
}

void openProfileStore(const CEngineStart& start)
{
    gProfilesPath = start.profilesFile;
    gProfileStore = new CProfileStore;
    if (start.saving())
        gProfileStore->open();
    else
        gProfileStore->openInMemory(start.notSaving);
}

void openInputDevices()
{
    createInputSystem();
    createInputDevices();
    takeWindowMetrics();
}

} // namespace

bool startEngine(const CEngineStart& start)
{
    (new Ogre::LogManager())->createLog(start.logFile, true, !start.saving(), !start.saving());
    if (!start.saving())
        Ogre::LogManager::getSingleton().logMessage(notSavingNotice(gBaseDir, start.notSaving),
                                                    Ogre::LML_WARNING);
    gResourceCache = new CResourceCache;
    // Only the game keeps settings: a test or a scene starts from none.
    gRoot = new Ogre::Root("", start.interactive ? gBaseDir + "ogre.cfg" : "", "");
    loadPlugins();
    // Overlays are a component of their own and must exist before the
    // window and before any resource group is initialised.
    gOverlaySystem = new Ogre::OverlaySystem();
    chooseRenderSystem();
    if (!start.interactive)
        openFixedWindow(start);
    else if (!openConfiguredWindow(start))
        return false;
    OgreBites::WindowEventUtilities::_addRenderWindow(gWindow);
    addUserInterfaceLocation();
    openProfileStore(start);
    if (start.interactive)
        openInputDevices();
    registerArchiveType();
    takeWindowSize();
    if (start.interactive)
        gUpdateAvailable = checkForUpdate();
    gResourceSetLoader = new CResourceSetLoader;
    addCommonLocations();
    return true;
}
