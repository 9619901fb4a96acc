#include "app/LoaderFrameListener.h"
#include "app/Application.h"
#include "app/WarmUpFrameListener.h"
#include "app/StateFlags.h"

#include <OgreRoot.h>

CLoaderFrameListener* gLoaderListener = new CLoaderFrameListener;

bool CLoaderFrameListener::frameStarted(const Ogre::FrameEvent&)
{
    gRoot->removeFrameListener(this);
    if (!gIntroDone) {
        startWarmUp();
        return true;
    }
    return true;
}
