#pragma once
// The menu state: feeds the menu's animations and its camera pan.

#include "app/GameTime.h"

#include <OgreFrameListener.h>

class CMenuFrameListener : public Ogre::FrameListener {
public:
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;

private:
    CTickClock clock;
};

extern CMenuFrameListener* gMenuListener;
