#pragma once
// The eight awards: their tests, the grant, and the shield display that
// shows each granted award.

#include "app/GameStates.h"
#include "app/GameTime.h"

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
extern bool gAwardListenerAdded; // a display is on: its listener runs, or will when play resumes
extern int gAwardDelayFrames;
extern bool gMusicDucking;
extern float gDuckVolume;
extern bool gAwardSoundToggle;
extern float gAwardShieldScale;
extern float gAwardShieldX, gAwardSlide, gAwardShieldY;
extern float gAwardTilt, gAwardSpinStart;

// A side state beside play. Its spike rule compares each frame with its own
// previous one: the play state's frame time, read instead, is this frame's
// whenever OGRE happens to call play first, and a stall then is never cut.
class CAchievementsFrameListener : public CGameState {
public:
    // The first frame is compared with the running state's last.
    void enter() override;
    bool frameStarted(const Ogre::FrameEvent& event) override;

private:
    CTickClock clock;
    float previousTicks = 0;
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
// The in-game menu holds a running display where it is; play's return lets
// it go on, or its shield would stay stuck mid-screen with the music ducked.
void suspendAchievementDisplay();
void resumeAchievementDisplay();
void duckMusic();

// No award display running or queued, every award count at zero; the
// music is left alone.
void resetAwards();
