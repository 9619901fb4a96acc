#pragma once
// The play state.

#include <OgreFrameListener.h>

class CPlayFrameListener : public Ogre::FrameListener {
public:
    bool frameStarted(const Ogre::FrameEvent& event) override;
};

extern CPlayFrameListener* gPlayListener;
