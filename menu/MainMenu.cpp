#include "menu/MainMenu.h"

#include <OgreLogManager.h>

CMainMenu* gMainMenu = nullptr;
UiContext* gRocketContext = nullptr;

// The menus are not built yet: the object only carries its mode.
CMainMenu::CMainMenu(int menuMode)
    : mode(menuMode)
{
    Ogre::LogManager::getSingleton().logMessage("Menus are not built yet");
}

CMainMenu::~CMainMenu() = default;
void CMainMenu::showMainMenuForm() {}
void CMainMenu::hideGameStartDocuments() {}
void CMainMenu::updatePan() {}
void CMainMenu::startPlay() {}
void CMainMenu::returnToTitle() {}
