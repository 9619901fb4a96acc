#include "app/Application.h"
#include "app/Platform.h"

std::string gVersionText = "1.0";
std::string gInstallationId;
std::string gBaseDir;
std::string gUiPath;
Ogre::Root* gRoot = nullptr;
Ogre::RenderWindow* gWindow = nullptr;
Ogre::OverlaySystem* gOverlaySystem = nullptr;
unsigned long gHWnd = 0;
OIS::InputManager* gInputManager = nullptr;
OIS::Keyboard* gKeyboard = nullptr;
OIS::Mouse* gMouse = nullptr;
OIS::JoyStick* gJoystick = nullptr;
bool gNoMouse = false;
bool gNoJoystick = false;
float gWindowWidth = 0, gWindowHeight = 0;
float gHalfWidth = 0, gHalfHeight = 0;
bool gUpdateAvailable = false;
std::string gProfilesPath;
CProfileStore* gProfileStore = nullptr;
CResourceSetLoader* gResourceSetLoader = nullptr;
CResourceCache* gResourceCache = nullptr;
ScrambledZipFactory* gScrambledZipFactory = nullptr;
CResourceGroupListener* gResourceGroupListener = nullptr;

int runMain(const char* programPath)
{
    gBaseDir = baseDirFromProgramPath(executablePath(programPath));
    runApplication();
    return 0;
}

void runApplication()
{
}
