#pragma once
// The overlay's root: the atlases by name and the screens drawn with them.

#include <OgreFrameListener.h>
#include <OgrePrerequisites.h>
#include <OgreSingleton.h>
#include <OgreString.h>

#include <list>
#include <map>

namespace Ogre {
class Viewport;
}

namespace Hud {

class Atlas;
class LayerContainer;
class Screen;

class Manager : public Ogre::Singleton<Manager>,
                public Ogre::GeneralAllocatedObject,
                public Ogre::FrameListener {
public:
    // Registers itself with the engine root as frame listener.
    Manager();
    ~Manager() override;

    // Reads "<name>.atlas" from `group` (the engine's exception escapes when
    // it cannot be read). An atlas is read once: a name already loaded
    // returns the atlas it has, which screens may still draw with.
    Atlas* loadAtlas(const Ogre::String& name, const Ogre::String& group);
    // A screen over `viewport` drawing with a loaded atlas; null, with a log
    // line, for an atlas name never loaded.
    Screen* createScreen(Ogre::Viewport* viewport, const Ogre::String& atlasName);
    void destroyScreen(Screen* screen);

    // Containers placed in the 3D scene draw here; screens draw from their
    // viewport's render queue instead. Never stops the frame loop.
    bool frameStarted(const Ogre::FrameEvent& evt) override;

    std::map<Ogre::String, Atlas*> atlases; // owned
    std::list<Screen*> screens;             // owned, creation order
    std::list<LayerContainer*> screenRenderables; // owned; none in this game
};

} // namespace Hud
