#include "app/PlayFrameListener.h"

CPlayFrameListener* gPlayListener = new CPlayFrameListener;

// Steering, the collision pass and the list walks are not built yet.
bool CPlayFrameListener::frameStarted(const Ogre::FrameEvent&)
{
    return true;
}
