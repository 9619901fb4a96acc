#pragma once
// The flags by which every game state decides what comes next.

enum MenuMode {
    MENU_TITLE = 0,
    MENU_QUIT_CONFIRM = 1,
    MENU_CONNECTION_ERROR = 2,
};

extern bool gIntroDone;       // the start-up screens are over
extern bool gInMenu;          // the menu state is current
extern bool gInGame;          // the play state is current
extern int gMenuMode;         // MenuMode the loader builds next
extern bool gResumePlay;      // back to the running level without rebuilding it
extern bool gLoadingShown;    // the loading indicator is up, the level build is due
extern bool gPaused;          // no timed event advances
extern bool gInGameMenuOpen;  // the in-game menu is on its way
extern bool gKeyboardControl; // the ship is steered by keyboard (false: joystick)
extern bool gProfileChosen;   // a profile was chosen during this run
extern bool gGameStartedOnce; // a game was started at least once
extern bool gDevMode;         // selects the developer state
extern bool gRunning;         // the frame loop runs while it is set

// Every flag as a fresh start has it.
void resetStateFlags();
