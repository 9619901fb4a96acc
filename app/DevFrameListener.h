#pragma once
// A developer state that flies the camera by keys; nothing selects it in a
// normal run (gDevMode stays false).

#include "app/GameTime.h"

#include <OgreFrameListener.h>

class CDevFrameListener : public Ogre::FrameListener {
public:
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;

private:
    CTickClock clock;
};

extern CDevFrameListener* gDevListener; // made on first use

void moveDevCamera();
void leaveDevMode();
