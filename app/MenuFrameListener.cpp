#include "app/MenuFrameListener.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/InputState.h"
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
    menuSeen = false;
}

bool CMenuFrameListener::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    gFrameTicks = spikeLimited(ticksFor(event.timeSinceLastFrame), gFrameTicks, MENU_SPIKE_LIMIT);
    if (gMouse)
        gMouse->capture();
    readKeyboard();
    runTicks(clock, gFrameTicks, step, menuStillCurrent);
    if (menuStillCurrent())
        gMainMenu->updateNotices();
    return true;
}

// Keys pressed before the menu could be seen were meant for the screens
// before it (the Spaces that skip the start-up screens), not for a form
// still fading in: they are dropped until a frame that showed the menu
// without the fade over it has been drawn. This frame's picture is not yet
// on screen as its keys are read, so the frame that first shows the menu
// whole drops them too.
void CMenuFrameListener::readKeyboard()
{
    if (!menuSeen)
        discardBufferedKeys();
    else if (gKeyboard)
        gKeyboard->capture();
    menuSeen = gMainMenu && gMainMenu->shownOnScreen();
}
