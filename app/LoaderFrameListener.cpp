/*
 * Decides, one frame at a time, what follows a change of state: the warm-up, a new menu or the
 * build of a level. Other code sets the state flags and switches to this listener, which leaves
 * the state switch at once and then picks its successor from those flags.
 */
#include "app/LoaderFrameListener.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/InputState.h"
#include "app/LevelLifeCycle.h"
#include "app/LoadingIndicator.h"
#include "app/MenuFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "menu/MainMenu.h"
#include "resources/ResourceSetLoader.h"

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>

CLoaderFrameListener* gLoaderListener = nullptr;

namespace {

void deleteMenu()
{
    delete gMainMenu;
    gMainMenu = nullptr;
}

CActivity* buildMenu()
{
    clearInputState();
    deleteMenu();
    gMainMenu = new CMainMenu(gMenuMode);
    CActivity* started = nullptr;
    if (gProfileChosen && gMenuMode == MENU_TITLE) {
        started = startActivity(ACT_TITLE_LOGO, -1, 0);
        if (gGameStartedOnce)
            gMainMenu->showMainMenuForm();
    }
    // The title and the connection-error notice go through the warm-up; other menus take over
    // directly.
    if (gMenuMode == MENU_TITLE || gMenuMode == MENU_CONNECTION_ERROR)
        startWarmUp();
    else
        gStateSwitch.switchTo(gMenuListener);
    return started;
}

// The level build takes long: the loading picture is drawn for one frame
// first, and the loader comes back the next frame to build.
void enterGame()
{
    // A new game passes here twice: with gLoadingShown false the world is emptied and the picture
    // put up, with it true the level is built. A resumed game skips both and keeps its world.
    deleteMenu();
    if (gResumePlay) {
        startWarmUp();
    } else if (!gLoadingShown) {
        deactivateAll();
        showLoadingIndicator();
        gStateSwitch.switchTo(gLoaderListener);
    } else {
        gResourceSetLoader->downloadFailed = false;
        startLevel();
        // Runs after a failed build as well, so that gLoadingShown is false again and the next
        // attempt starts with the picture.
        hideLoadingIndicator();
        if (gResourceSetLoader->downloadFailed)
            enterConnectionErrorMenu();
        else
            startWarmUp();
    }
}

} // namespace

void leaveGameForMenu(int menuMode)
{
    gMenuMode = menuMode;
    gInGame = false;
    gInMenu = true;
    if (gKeyboard)
        gKeyboard->setEventCallback(nullptr);
    if (gJoystick)
        gJoystick->setEventCallback(nullptr);
}

bool CLoaderFrameListener::frameStarted(const Ogre::FrameEvent&)
{
    // The loader runs for single frames: what it decides comes next.
    gStateSwitch.leave();
    if (!gIntroDone)
        startWarmUp();
    else if (gInMenu)
        lastActivity = buildMenu();
    else if (gInGame)
        enterGame();
    return true;
}
