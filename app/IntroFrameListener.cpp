#include "app/IntroFrameListener.h"

#include <OgreLogManager.h>

CIntroFrameListener* gIntroListener = nullptr;

// The start-up screens are not built yet.
void CIntroFrameListener::setUp()
{
    Ogre::LogManager::getSingleton().logMessage("Start-up screens are not built yet");
}

bool CIntroFrameListener::frameRenderingQueued(const Ogre::FrameEvent&)
{
    return true;
}
