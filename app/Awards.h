#pragma once
// The eight awards: their tests, the grant, and the shield display that
// shows each granted award.

#include "app/GameTime.h"

#include <OgreFrameListener.h>

#include <vector>

enum AwardNumber {
    AWARD_FLAWLESS = 1,
    AWARD_QUICK_LEVEL = 2,
    AWARD_ALL_POWERUPS = 3,
    AWARD_FIVE_BONUSES = 4,
    AWARD_POINTS_HARVEST = 5,
    AWARD_STREAK_3 = 6,
    AWARD_STREAK_10 = 7,
    AWARD_QUICK_BOSS = 8,
};

constexpr int AWARD_POINTS = 5000;

// Power-ups released into play since award 3 was armed; gPowerupsCollected
// counts the ones picked up. (gPowerupsDropped counts the carriers against
// the level's cap and is not touched by the award.)
extern int gPowerupsReleased;
extern int gBonusDrops;   // point power-ups dropped since award 5 was armed
extern int gBonusPickups; // ... and picked up
extern int gBonusEvents;  // crash bonuses since the last display ended
extern bool gLostLife;
extern float gLevelTimerTicks;
extern bool gLevelTimerStopped;

extern std::vector<int> gAwardQueue; // newest last, shown first
extern bool gAwardReady;
extern bool gAwardSlidingIn, gAwardSpinning, gAwardSlidingOut;
extern float gAwardPhaseTicks;
extern bool gAwardListenerAdded;
extern int gAwardDelayFrames;
extern bool gMusicDucking;
extern float gDuckVolume;
extern bool gAwardSoundToggle;
extern float gAwardShieldScale;
extern float gAwardShieldX, gAwardSlide, gAwardShieldY;
extern float gAwardTilt, gAwardSpinStart;

class CAchievementsFrameListener : public Ogre::FrameListener {
public:
    bool frameStarted(const Ogre::FrameEvent& event) override;

private:
    CTickClock clock;
};

extern CAchievementsFrameListener* gAchievementsListener;

// Whether the active profile or the running level already holds award n.
bool awardHeld(int n);
void armAchievement(int n);
void awardAchievement(int n);
void startAwardSweep();
void stepAchievementDisplay();
void showNextAchievement();
void hideAchievementDisplay();
// Ends a display at once with its ducked track: a display still running
// when a game ends would go on over the title and resume the paused level
// track in the menu.
void endAchievementDisplay();
void duckMusic();

// No award display running or queued, every award count at zero; the
// music is left alone.
void resetAwards();
