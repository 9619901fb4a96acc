/*
 * Holds the storage of the values that the timed events share, and puts them back to their
 * starting state. The flags among them let a set-up see that its event is already running, while
 * the timers and shake values let a second start change the running one.
 */
#include "app/ActivityState.h"
#include "app/Activity.h"

bool gDiveScheduled = false;
bool gDiveBackScan = false;
bool gDiveNearMode = false;
bool gDiveLeftward = false;
int gDiveCycle = 0;
bool gReinforceRunning = false;
bool gExtraBossNext = false;
bool gLevelTimerRunning = false;
bool gSaveFinished = false;

bool gSavingIndicatorRunning = false;
Ogre::SceneNode* gSavingNode = nullptr;
float gSavingAlpha = 0;
Ogre::Billboard* gSavingBillboard = nullptr;
Ogre::Billboard* gFloppyBillboard = nullptr;

bool gShakeRunning = false;
float gShakeTarget = 0;
bool gShakeGrowing = false;
float gShakeAmplitude = 0;
float gShakeOffset = 0;
float gShakeSpeed = 0;
bool gShakeNegative = false;

bool gShieldActive = false;
float gShieldTimer = 0;
bool gRapidFireActive = false;
bool gRapidFireCancel = false;
float gRapidFireTimer = 0;

bool gHeroBlinking = false;
float gHeroBlinkClock = 0;
bool gHeroShown = false;

bool gPageSwapRunning = false;
bool gLevelAdvancing = false;
int gNextLevel = -1;
int gFormationCursor = 0;
float gReentryTargetZ = 0;

Ogre::Quaternion gMenuCameraOrientation = Ogre::Quaternion::IDENTITY;

void resetActivityState()
{
    // Covers the running flags, gDiveNearMode and gNextLevel, which are therefore not repeated
    // below. A new shared value needs a line in one of the two functions, or it carries over into
    // the next start.
    clearActivityFlags();
    gDiveBackScan = false;
    gDiveLeftward = false;
    gDiveCycle = 0;
    gExtraBossNext = false;
    gSaveFinished = false;
    gSavingAlpha = 0;
    gShakeTarget = 0;
    gShakeGrowing = false;
    gShakeAmplitude = 0;
    gShakeOffset = 0;
    gShakeSpeed = 0;
    gShakeNegative = false;
    gShieldTimer = 0;
    gRapidFireTimer = 0;
    gHeroBlinkClock = 0;
    gHeroShown = false;
    gFormationCursor = 0;
    gReentryTargetZ = 0;
    gMenuCameraOrientation = Ogre::Quaternion::IDENTITY;
}
