#include "app/MenuFrameListener.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"
#include "menu/MainMenu.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

CMenuFrameListener* gMenuListener = new CMenuFrameListener;

namespace {
constexpr float MENU_SPIKE_LIMIT = 10;
}

bool CMenuFrameListener::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    gSpeedFactor = spikeLimited(ticksFor(event.timeSinceLastFrame), gSpeedFactor, MENU_SPIKE_LIMIT);
    if (gMouse)
        gMouse->capture();
    if (gKeyboard)
        gKeyboard->capture();
    if (gMainMenu && gMainMenu->mode == MENU_TITLE)
        gMainMenu->updatePan();
    walkNonCollideables();
    return true;
}
