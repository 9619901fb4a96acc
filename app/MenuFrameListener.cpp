#include "app/MenuFrameListener.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"
#include "menu/MainMenu.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

CMenuFrameListener* gMenuListener = nullptr;

namespace {

constexpr float MENU_SPIKE_LIMIT = 10;

void step()
{
    if (gMainMenu && gMainMenu->mode == MENU_TITLE)
        gMainMenu->updatePan();
    walkNonCollideables();
}

// Starting a game leaves the menu; the fade back to the title asks the
// loader for a title menu in place of this one.
bool menuStillCurrent()
{
    return gInMenu && gMainMenu && gMainMenu->mode == gMenuMode;
}

} // namespace

void CMenuFrameListener::enter()
{
    clock.restart();
}

bool CMenuFrameListener::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    gFrameTicks = spikeLimited(ticksFor(event.timeSinceLastFrame), gFrameTicks, MENU_SPIKE_LIMIT);
    if (gMouse)
        gMouse->capture();
    if (gKeyboard)
        gKeyboard->capture();
    runTicks(clock, gFrameTicks, step, menuStillCurrent);
    return true;
}
