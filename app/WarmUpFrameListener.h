#pragma once
// The warm-up: 20 frames in which the frame time settles after a long build,
// then the hand-over to the intro, the play state or the menu.

#include "app/GameTime.h"

#include <OgreFrameListener.h>

class CSteadySpeedFactorFrameListener : public Ogre::FrameListener {
public:
    void reset();
    bool frameStarted(const Ogre::FrameEvent& event) override;
    // Leaves the warm-up for the state the flags name.
    void handOver();

    int frameCount = 0;

private:
    CTickClock clock;
};

extern CSteadySpeedFactorFrameListener* gWarmUpListener;

// Begins the warm-up for the state the flags name, connecting that state's
// input callbacks.
void startWarmUp();
