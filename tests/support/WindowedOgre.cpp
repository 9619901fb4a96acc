/*
 * Brings up OGRE with a GL window, a scene, a camera and a viewport, and renders frames on
 * request. Both ways of taking a picture render a fresh frame first and then read the window, one
 * into a PNG file and the other into memory.
 */
#include "tests/support/WindowedOgre.h"
#include "tests/support/TestPaths.h"

#include <Bites/OgreWindowEventUtilities.h>

namespace TestSupport {

WindowedOgre::WindowedOgre(const std::string& title, unsigned width, unsigned height)
{
    // The empty names stand for the plug-in and configuration files: OGRE reads neither, so the
    // plug-ins are loaded one by one below.
    root = new Ogre::Root("", "", testOutputPath(title + "-Ogre.log"));
    const std::string dir = ZELQAR_OGRE_PLUGIN_DIR;
    root->loadPlugin(dir + "/RenderSystem_GL");
    root->loadPlugin(dir + "/Plugin_OctreeSceneManager");
    root->loadPlugin(dir + "/Codec_STBI");
    root->setRenderSystem(root->getAvailableRenderers().front());
    // False asks for no automatic window; the next step makes it with the wanted size.
    root->initialise(false);
    window = root->createRenderWindow(title, width, height, false);
    // Registered by hand so that messagePump in renderFrames handles this window's events.
    OgreBites::WindowEventUtilities::_addRenderWindow(window);
    sceneManager = root->createSceneManager("OctreeSceneManager");
    camera = sceneManager->createCamera("TestCamera");
    camera->setNearClipDistance(5);
    Ogre::SceneNode* cameraNode = sceneManager->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    viewport = window->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.2f, 0.25f));
    // Without this the picture is stretched; 800 x 600 gives 4/3.
    camera->setAspectRatio(Ogre::Real(viewport->getActualWidth())
                           / Ogre::Real(viewport->getActualHeight()));
}

void WindowedOgre::renderFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        OgreBites::WindowEventUtilities::messagePump();
        root->renderOneFrame();
    }
}

std::string WindowedOgre::screenshot(const std::string& name)
{
    renderFrames(1);
    std::string path = testOutputPath(name + ".png");
    window->writeContentsToFile(path);
    return path;
}

Ogre::Image WindowedOgre::picture()
{
    renderFrames(1);
    const Ogre::uint32 width = window->getWidth(), height = window->getHeight();
    // Has the window's own size, so the copy needs no scaling.
    Ogre::Image image(Ogre::PF_BYTE_RGB, width, height);
    window->copyContentsToMemory(Ogre::Box(0, 0, width, height), image.getPixelBox());
    return image;
}

} // namespace TestSupport
