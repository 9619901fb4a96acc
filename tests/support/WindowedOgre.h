#pragma once
// A real OGRE with the GL render system and one window on the test display,
// for tests that look at what is drawn. One per test process.

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <string>

namespace TestSupport {

struct WindowedOgre {
    Ogre::Root* root = nullptr;
    Ogre::RenderWindow* window = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::Viewport* viewport = nullptr;

    // Root, plug-ins, an 800 x 600 window titled `title`, an octree scene
    // manager with a camera looking down -z and a viewport over the window.
    explicit WindowedOgre(const std::string& title, unsigned width = 800, unsigned height = 600);

    void renderFrames(int frames);
    // Renders one more frame and writes build/test-output/<name>.png.
    std::string screenshot(const std::string& name);
    // Renders one more frame and returns the window's contents.
    Ogre::Image picture();
};

} // namespace TestSupport
