#include "app/DevFrameListener.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OgreRoot.h>

CDevFrameListener* gDevListener = nullptr;

bool CDevFrameListener::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    gSpeedFactor = ticksFor(event.timeSinceLastFrame);
    if (gKeyboard)
        gKeyboard->capture();
    if (takeKey(OIS::KC_ESCAPE))
        leaveDevMode();
    moveDevCamera();
    walkCollideables();
    walkNonCollideables();
    return true;
}

void leaveDevMode()
{
    gMenuMode = MENU_QUIT_CONFIRM;
    gInGame = false;
    gInMenu = true;
    if (gKeyboard)
        gKeyboard->setEventCallback(nullptr);
    if (gJoystick)
        gJoystick->setEventCallback(nullptr);
    gRoot->removeFrameListener(gDevListener);
    gRoot->addFrameListener(gLoaderListener);
}

// The camera moves are written with the world's camera.
void moveDevCamera()
{
}
