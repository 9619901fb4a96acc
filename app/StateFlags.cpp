/*
 * Defines the flags with their start values, and a reset that assigns the same values again. The
 * two lists must stay equal: a flag added or changed in one needs the same line in the other.
 */
#include "app/StateFlags.h"

bool gIntroDone = false;
bool gInMenu = true;
bool gInGame = false;
int gMenuMode = MENU_TITLE;
bool gResumePlay = false;
bool gLoadingShown = false;
bool gPaused = true;
bool gInGameMenuOpen = false;
bool gKeyboardControl = true;
bool gProfileChosen = false;
bool gGameStartedOnce = false;
bool gDevMode = false;
bool gRunning = true;

void resetStateFlags()
{
    gIntroDone = false;
    gInMenu = true;
    gInGame = false;
    gMenuMode = MENU_TITLE;
    gResumePlay = false;
    gLoadingShown = false;
    gPaused = true;
    gInGameMenuOpen = false;
    gKeyboardControl = true;
    gProfileChosen = false;
    gGameStartedOnce = false;
    gDevMode = false;
    gRunning = true;
}
