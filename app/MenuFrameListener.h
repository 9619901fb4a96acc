#pragma once
// The menu state: feeds the menu's animations and its camera pan.

#include <OgreFrameListener.h>

class CMenuFrameListener : public Ogre::FrameListener {
public:
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;
};

extern CMenuFrameListener* gMenuListener;
