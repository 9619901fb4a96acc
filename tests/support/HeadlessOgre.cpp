#include "tests/support/HeadlessOgre.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UnknownEnemyKinds.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreFrameListener.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePlugin.h>
#include <Overlay/OgreOverlaySystem.h>

#include <cstdlib>

namespace TestSupport {

namespace {

// Set as the program starts, so that it holds for a test that never starts
// the engine too.
const bool gUnknownKindsFail = (failOnUnknownEnemyKinds(), true);

} // namespace

Ogre::Root& headlessRoot()
{
    static Ogre::Root* root = nullptr;
    if (!root) {
        // The log goes to a file only, so test output stays readable.
        (new Ogre::LogManager())->createLog(testOutputPath("headless-Ogre.log"), true, false);
        root = new Ogre::Root("", "", "");
        new Ogre::DefaultHardwareBufferManager();
        Ogre::MaterialManager::getSingleton().initialise();
        root->loadPlugin(std::string(ZELQAR_OGRE_PLUGIN_DIR) + "/Plugin_OctreeSceneManager");
        root->loadPlugin(std::string(ZELQAR_OGRE_PLUGIN_DIR) + "/Codec_STBI");
        // Without a render system the root is never initialised, and only
        // initialisation lets plug-ins register their factories.
        for (Ogre::Plugin* plugin : root->getInstalledPlugins())
            plugin->initialise();
        // As in the game: overlays (the screen fades) need their system.
        new Ogre::OverlaySystem();
    }
    return *root;
}

Ogre::SceneManager* headlessSceneManager()
{
    static Ogre::SceneManager* manager = nullptr;
    if (!manager)
        manager = headlessRoot().createSceneManager("OctreeSceneManager");
    return manager;
}

void stepFrame(float speedFactor) { stepFrame(speedFactor, [] {}); }

void stepFrame(float speedFactor, const std::function<void()>& whileDrawn)
{
    Ogre::Root& root = headlessRoot();
    Ogre::FrameEvent evt;
    evt.timeSinceLastFrame = speedFactor / 60.0f;
    evt.timeSinceLastEvent = evt.timeSinceLastFrame;
    root._fireFrameStarted(evt);
    whileDrawn();
    root._fireFrameRenderingQueued(evt);
    root._fireFrameEnded(evt);
}

void stepFrames(int frames, float speedFactor)
{
    for (int i = 0; i < frames; ++i)
        stepFrame(speedFactor);
}

LogCapture::LogCapture()
{
    headlessRoot();
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
}

LogCapture::~LogCapture()
{
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this);
}

void LogCapture::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel,
                               bool, const Ogre::String&, bool&)
{
    captured.push_back(message);
}

int LogCapture::count(const std::string& text) const
{
    int n = 0;
    for (const std::string& line : captured)
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}

} // namespace TestSupport
