#pragma once
// The start-up screens: the splash and the saving-information screen.

#include <OgreFrameListener.h>

class CIntroFrameListener : public Ogre::FrameListener {
public:
    // Builds the current screen's picture and starts its animation.
    void setUp();
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;
};

// Made when the intro first starts, deleted when it ends.
extern CIntroFrameListener* gIntroListener;
