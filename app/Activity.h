#pragma once
// Timed game events: pooled non-collideable objects started with a type, a
// duration, a delay and an optional parameter, and stepped by every walk of
// the running state's lists: once a tick (the intro walks once a frame, and
// gSpeedFactor then holds the frame's ticks).

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

class CObjectNode;

enum ActivityType {
    ACT_DIVE = 1,
    ACT_ADVANCE = 2,
    ACT_REINFORCE = 3,
    ACT_HERO_BLINK = 4,
    ACT_EXTRA_ENEMIES = 5,
    ACT_LEVEL_TIMER = 6,
    ACT_MUSIC_NEXT = 7,
    ACT_MUSIC_PAUSE = 8,
    ACT_MUSIC_RESUME = 9,
    ACT_LEVEL_INTRO = 10,
    ACT_CAMERA_SHAKE = 11,
    ACT_BOSS_ENTRY = 12,
    ACT_SAVE_CAMERA = 13,
    ACT_HERO_REENTRY = 14,
    ACT_SCROLL_ACCELERATE = 15,
    ACT_RAPID_FIRE = 16,
    ACT_SHIELD = 17,
    ACT_LEVEL_COMPLETE = 18,
    ACT_MUSIC_STOP = 198,
    ACT_TITLE_LOGO = 199,
    ACT_LOGO_HOVER = 200,
    ACT_BILLBOARD_FADE_IN = 201,
    ACT_MENU_CAMERA_SWAY = 202,
    ACT_PAGE_SWAP = 203,
    ACT_FADE_OUT = 300,
    ACT_FADE_IN = 301,
    ACT_PLACE_FORMATION = 998,
    ACT_GAME_OVER = 999,
    ACT_AWARD_DISPLAY = 1000,
    ACT_SAVING_INDICATOR = 1001,
    ACT_AWARD_SWEEP = 1999,
};

// What a fade does when the screen is black (fade-out) or clear (fade-in).
enum FadeAction {
    FADE_TO_TITLE = 0,
    FADE_START_GAME = 1,
    FADE_NEXT_LEVEL = 2,
    FADE_GAME_OVER = 3,
    FADE_SHOW_INTRO = 99,
    FADE_INTRO_DONE = 100,
    FADE_SHOW_SAVE_INFO = 101,
};

// Parameter records of the types that take one.
struct CShakeParameter {
    float amplitude;
    bool growing;
};

struct CHoverParameter {
    float x, y, z;
    float swing;
};

class CActivity : public CNonCollideableObject {
public:
    CActivity();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Starts the activity as `type`; a duration of -1 lets its own step end it.
    // `parameter` points at the type's parameter record (copied) or is null.
    void start(int type, float duration, float delay, const void* parameter);

    float delay = 0;
    float duration = 0;
    float elapsed = 0;
    bool timed = false;
    CObjectNode* child = nullptr;
    Ogre::Vector3 position = Ogre::Vector3::ZERO; // trail step working values
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    float randomFactor = 0;
    float window = 0;
    float clock = 0, clock2 = 0, clock3 = 0;
    Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    Ogre::Vector3 delta = Ogre::Vector3::ZERO;
    Ogre::Quaternion savedOrientation = Ogre::Quaternion::IDENTITY;
    bool phase[4] = {};
    float countdown = 0;
    float value = 0;
    float alpha = 0;
    int fadeAction = 0;
    int row = 0, column = 0;
    int awardIndex = 0;
    bool candidate = false;
    bool holdBlack = false;
    bool showsPicture = false; // a saving indicator that put its picture up

private:
    void setUp(const void* parameter);
    void runStep();
};

// Takes an activity from its pool, starts it and makes it active; returns it,
// or null when every activity of the pool is running.
CActivity* startActivity(int type, float duration, float delay, const void* parameter = nullptr);

// Clears every single-instance flag before a new game.
void clearActivityFlags();
