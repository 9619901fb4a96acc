#include "app/LoaderFrameListener.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/InputState.h"
#include "app/MenuFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "menu/MainMenu.h"

#include <OgreRoot.h>

CLoaderFrameListener* gLoaderListener = new CLoaderFrameListener;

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
    if (gMenuMode == MENU_TITLE || gMenuMode == MENU_CONNECTION_ERROR)
        startWarmUp();
    else
        gRoot->addFrameListener(gMenuListener);
    return started;
}

void enterGame()
{
    deleteMenu();
    if (gResumePlay)
        startWarmUp();
}

} // namespace

bool CLoaderFrameListener::frameStarted(const Ogre::FrameEvent&)
{
    gRoot->removeFrameListener(this);
    if (!gIntroDone)
        startWarmUp();
    else if (gInMenu)
        lastActivity = buildMenu();
    else if (gInGame)
        enterGame();
    return true;
}
