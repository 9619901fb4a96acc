/*
 * Holds the overlay's atlases and screens and ties them to the engine's frame loop. An atlas has
 * to be loaded under its name before createScreen can find it. The engine root must exist before
 * the manager is built and until it is gone, since both ends use it.
 */
#include "hud/Manager.h"

#include "hud/Atlas.h"
#include "hud/OwnedList.h"
#include "hud/Screen.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

template <> Hud::Manager* Ogre::Singleton<Hud::Manager>::msSingleton = nullptr;

namespace Hud {

Manager::Manager()
{
    Ogre::Root::getSingleton().addFrameListener(this);
}

Manager::~Manager()
{
    Ogre::Root::getSingleton().removeFrameListener(this);
    // Containers point to atlases without owning them, so the atlases are freed last.
    destroyAll(screens);
    destroyAll(screenRenderables);
    for (auto& entry : atlases)
        OGRE_DELETE entry.second;
    atlases.clear();
}

Atlas* Manager::loadAtlas(const Ogre::String& name, const Ogre::String& group)
{
    Atlas*& atlas = atlases[name];
    if (!atlas) {
        try {
            atlas = OGRE_NEW Atlas(name + ".atlas", group);
        } catch (...) {
            // Indexing the map has already added a null entry. Left there, it would make
            // createScreen find the name and hand a null atlas to the screen.
            atlases.erase(name);
            throw;
        }
    }
    return atlas;
}

Screen* Manager::createScreen(Ogre::Viewport* viewport, const Ogre::String& atlasName)
{
    auto found = atlases.find(atlasName);
    if (found == atlases.end()) {
        Ogre::LogManager::getSingleton().logMessage(
            "HUD screen not created: no atlas \"" + atlasName + "\" is loaded", Ogre::LML_NORMAL);
        return nullptr;
    }
    Screen* screen = OGRE_NEW Screen(viewport, found->second);
    screens.push_back(screen);
    return screen;
}

void Manager::destroyScreen(Screen* screen)
{
    destroyOwned(screens, screen);
}

bool Manager::frameStarted(const Ogre::FrameEvent&)
{
    for (LayerContainer* container : screenRenderables)
        container->drawFrame();
    return true;
}

} // namespace Hud
