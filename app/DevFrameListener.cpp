/*
 * Runs a frame of the developer state: it reads the keys, moves the camera and then advances the
 * game's objects by the ticks the frame took. The camera moves once per key press, outside the
 * ticks, so its step does not depend on the frame time.
 */
#include "app/DevFrameListener.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"
#include "app/World.h"

#include <OIS/OISKeyboard.h>
#include <OgreSceneNode.h>

CDevFrameListener* gDevListener = nullptr;

void CDevFrameListener::enter()
{
    clock.restart();
}

bool CDevFrameListener::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    gFrameTicks = ticksFor(event.timeSinceLastFrame);
    if (gKeyboard)
        gKeyboard->capture();
    // Leaving does not end the frame here: the camera keys and the ticks below are still handled.
    if (takeKeyPress(OIS::KC_ESCAPE))
        leaveDevMode();
    moveDevCamera();
    runTicks(
        clock, gFrameTicks,
        [] {
            walkCollideables();
            walkNonCollideables();
        },
        [] { return gInGame; });
    return true;
}

void leaveDevMode()
{
    leaveGameForMenu(MENU_QUIT_CONFIRM);
    gStateSwitch.switchTo(gLoaderListener);
}

// One step of 150 units for the first direction key taken.
void moveDevCamera()
{
    struct Move {
        OIS::KeyCode key;
        Ogre::Vector3 step;
    };
    static const Move moves[] = {
        {OIS::KC_LEFT, {-150, 0, 0}}, {OIS::KC_Q, {0, 150, 0}},   {OIS::KC_RIGHT, {150, 0, 0}},
        {OIS::KC_A, {0, -150, 0}},    {OIS::KC_UP, {0, 0, -150}}, {OIS::KC_DOWN, {0, 0, 150}},
    };
    // Table order decides between keys: with Left and Up both pressed, Left moves the camera and
    // Up is not asked for in this call.
    for (const Move& move : moves) {
        if (takeKeyPress(move.key)) {
            gCameraNode->translate(move.step);
            return;
        }
    }
}
