#include "app/PlayFrameListener.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/Application.h"
#include "app/DrawnPoses.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/LevelDefinition.h"
#include "app/LoaderFrameListener.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "objects/CollisionBroadphase.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OgreSceneNode.h>

CPlayFrameListener* gPlayListener = nullptr;

namespace {

constexpr int JOY_FIRE_BUTTONS = 4;

bool keyHeld(OIS::KeyCode key) { return gKeyboard->isKeyDown(key); }

// A key tapped between two frames is down in neither, but the key listener
// saw its press. Both are read, so that the press is taken either way.
bool keyAsked(OIS::KeyCode key)
{
    bool pressed = takeKeyPress(key);
    return keyHeld(key) || pressed;
}

bool joyFireAsked()
{
    bool fire = false;
    for (int button = 0; button < JOY_FIRE_BUTTONS; ++button) {
        bool pressed = takeJoyButtonPress(button);
        fire = fire || pressed || peekJoyButton(button);
    }
    return fire;
}

// Escape is not honoured while the profile is being saved, nor once the
// game is over and its ending (hiscore, profile reset) is on its way.
bool escapeHonoured()
{
    return !gSavingIndicatorRunning && !gGameOverPending && !gHero->dead;
}

} // namespace

int steerCode(int dx, int dy)
{
    static const int codes[3][3] = {
        // dy -1 (forward), 0, +1 (back)
        {STEER_LEFT_FORWARD, STEER_LEFT, STEER_LEFT_BACK},    // dx -1
        {STEER_FORWARD, STEER_NONE, STEER_BACK},              // dx 0
        {STEER_RIGHT_FORWARD, STEER_RIGHT, STEER_RIGHT_BACK}, // dx +1
    };
    return codes[dx + 1][dy + 1];
}

void CPlayFrameListener::enter()
{
    clock.restart();
    resumeAchievementDisplay();
}

// Escape is read once a frame; a tap refused now is not kept for later.
bool CPlayFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    gFrameTicks = ticksFor(event.timeSinceLastFrame);
    if (gKeyboard) {
        gKeyboard->capture();
        if (keyAsked(OIS::KC_ESCAPE) && escapeHonoured())
            openInGameMenu(MENU_QUIT_CONFIRM);
    }
    if (!gKeyboardControl && gJoystick)
        gJoystick->capture();
    // The in-game menu, a fade into the next level or the title, and the
    // connection-error notice all leave play paused or out of the game,
    // which is then drawn as it stands.
    auto stillPlaying = [] { return gInGame && !gPaused; };
    runTicks(clock, gFrameTicks, [this] { step(); }, stillPlaying);
    if (stillPlaying())
        gDrawnPoses->showBetweenTicks(clock.fraction());
    return true;
}

void CPlayFrameListener::step()
{
    gDrawnPoses->recordTick();
    if (!gKeyboardControl)
        steerByJoystick();
    else if (gKeyboard)
        steerByKeyboard();
    followShip();
    gCollisionBroadphase->runPass();
    countDownToDive();
    walkCollideables();
    walkNonCollideables();
}

void CPlayFrameListener::steer(bool left, bool right, bool up, bool down, bool fire)
{
    if (gLevelOver)
        return;
    dx = left ? -1 : right ? 1 : 0;
    dy = up ? -1 : down ? 1 : 0;
    gHero->state = steerCode(dx, dy);
    gHero->fireHeld = fire;
    // Releasing fire lets the next press shoot at once.
    if (!fire)
        gHero->fireCooldown = 0;
}

// A tapped fire key fires in the first step after its press; the steps
// after it find the key up, which readies the next tap at once.
void CPlayFrameListener::steerByKeyboard()
{
    steer(keyHeld(OIS::KC_LEFT), keyHeld(OIS::KC_RIGHT), keyHeld(OIS::KC_UP), keyHeld(OIS::KC_DOWN),
          keyAsked(OIS::KC_LCONTROL));
}

void CPlayFrameListener::steerByJoystick()
{
    steer(joyLeft(), joyRight(), joyUp(), joyDown(), joyFireAsked());
}

// The camera moves gCameraXScale units across while the ship crosses the
// whole corridor.
void CPlayFrameListener::followShip()
{
    const Ogre::Vector3& camera = gCameraNode->getPosition();
    gCameraPos.y = camera.y;
    gCameraPos.z = camera.z;
    gCameraPos.x = gHero->position[0] * gCameraXScale / gCorridorWidth + gCameraXOffset;
    gCameraNode->setPosition(gCameraPos);
}

// A dive starts in the frame after the countdown ran out, once no enemy
// is diving; boss levels have no periodic dives.
void CPlayFrameListener::countDownToDive()
{
    if (gBossLevel)
        return;
    if (gDiveCountdown > 0) {
        gDiveCountdown -= gSpeedFactor;
        return;
    }
    if (gDiveActive)
        return;
    gDiveCountdown = gDiveInterval;
    startActivity(ACT_DIVE, -1, 0);
}

void openInGameMenu(MenuMode mode)
{
    if (gInGameMenuOpen)
        return;
    gInGameMenuOpen = true;
    gPaused = true;
    leaveGameForMenu(mode);
    suspendAchievementDisplay();
    gStateSwitch.switchTo(gLoaderListener);
}
