#pragma once
// The program's spine: engine set-up, the frame loop and the application's
// global objects.

#include <string>

namespace Ogre {
class Root;
class RenderWindow;
class OverlaySystem;
} // namespace Ogre
namespace OIS {
class InputManager;
class Keyboard;
class Mouse;
class JoyStick;
} // namespace OIS

class CProfileStore;
class CResourceSetLoader;
class CResourceCache;
class ScrambledZipFactory;

extern std::string gBaseDir;        // the executable's folder with a trailing '/'
extern Ogre::Root* gRoot;
extern Ogre::RenderWindow* gWindow;
extern Ogre::OverlaySystem* gOverlaySystem;
extern unsigned long gHWnd;          // the window's X11 id, given to OIS
extern OIS::InputManager* gInputManager;
extern OIS::Keyboard* gKeyboard;     // null when absent
extern OIS::Mouse* gMouse;           // null when absent
extern OIS::JoyStick* gJoystick;     // null when absent
extern bool gNoMouse;
extern bool gNoJoystick;
extern float gWindowWidth, gWindowHeight;
extern float gHalfWidth, gHalfHeight;
extern std::string gUiPath;          // gBaseDir + "res_rocket/"
extern std::string gVersionText;     // "1.0"
extern std::string gInstallationId;  // opaque per-installation identifier
extern bool gUpdateAvailable;
extern std::string gProfilesPath;    // gBaseDir + "profiles.dat"
extern CProfileStore* gProfileStore;
extern CResourceSetLoader* gResourceSetLoader;
extern CResourceCache* gResourceCache;
extern ScrambledZipFactory* gScrambledZipFactory;

// Sets the base directory from the program's path, runs the game, and
// returns the process's exit status.
int runMain(const char* programPath);

// The game's engine start-up, the resource set and the world, then the
// frame loop; returns when the loop ends or when the configuration dialog is
// cancelled. With `notSaving`, why the game's folder is not to be written,
// nothing is written there.
void runApplication(const std::string& notSaving);

// Steps of startEngine (app/EngineStart.h); each can be taken alone where
// only part of the game is set up.
void loadPlugins();              // GL, the octree scene manager, the PNG codec
void addUserInterfaceLocation(); // gUiPath and the "Rocket" group
void createInputSystem();        // OIS on gWindow, without grabs
void createInputDevices();       // keyboard, mouse and joystick, where present
void takeWindowMetrics();        // the mouse's range from the window
void registerArchiveType();      // the "OZ" archive type
void takeWindowSize();           // gWindowWidth, gHalfWidth and their kin
void addCommonLocations();       // the "Common" group and its locations
