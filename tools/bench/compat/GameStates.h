#pragma once
// Laid over a commit older than the state switch by scripts/bench, so that
// the scenes build against it too: the switches the scenes make (out of
// play, or out of no state, into the loader or the timed play state) done
// as such a commit made them, by hand on the engine's listeners. This
// tree's own build never includes it.

#include "app/Application.h"
#include "app/PlayFrameListener.h"

#include <OgreFrameListener.h>
#include <OgreRoot.h>

class CGameState : public Ogre::FrameListener {};

class CStateSwitch {
public:
    void switchTo(Ogre::FrameListener* next)
    {
        gRoot->removeFrameListener(gPlayListener);
        gRoot->addFrameListener(next);
    }
};

inline CStateSwitch gStateSwitch;
