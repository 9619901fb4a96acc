#pragma once
// Module state of the timed game events: the single-instance flags and the
// working values that several activities and game objects share.

#include <OgreQuaternion.h>

namespace Ogre {
class SceneNode;
class Billboard;
} // namespace Ogre

extern bool gDiveScheduled;   // a dive activity is scanning
extern bool gDiveBackScan;
extern bool gDiveNearMode;
extern bool gDiveLeftward;
extern int gDiveCycle;        // 0, 1, 2
extern bool gReinforceRunning;
extern bool gExtraBossNext;   // bring the boss back after the extra enemies
extern bool gLevelTimerRunning;
extern bool gSaveFinished;    // the save listener has written the profile

extern bool gSavingIndicatorRunning;
extern Ogre::SceneNode* gSavingNode;
extern float gSavingAlpha;
extern Ogre::Billboard* gSavingBillboard;
extern Ogre::Billboard* gFloppyBillboard;

extern bool gShakeRunning;
extern float gShakeTarget;
extern bool gShakeGrowing;
extern float gShakeAmplitude;
extern float gShakeOffset;
extern float gShakeSpeed;
extern bool gShakeNegative;

extern bool gShieldActive;
extern float gShieldTimer;
extern bool gRapidFireActive;
extern bool gRapidFireCancel;
extern float gRapidFireTimer;

extern bool gHeroBlinking;
extern float gHeroBlinkClock;
extern bool gHeroShown;

extern bool gPageSwapRunning; // an instructions page turn runs
extern bool gLevelAdvancing;  // an in-place advance runs
extern int gNextLevel;        // the level an in-place advance places, -1 otherwise
extern int gFormationCursor;  // next formation entry to place
extern float gReentryTargetZ; // where the re-entering ship stops during an advance

extern Ogre::Quaternion gMenuCameraOrientation;

// The working values as a fresh start has them; the saving indicator's
// engine objects stay, since the world owns them.
void resetActivityState();
