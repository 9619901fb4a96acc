#pragma once
// The warm-up: 20 frames in which the frame time settles after a long build,
// then the hand-over to the intro, the play state or the menu.

#include "app/GameTime.h"

#include "app/GameStates.h"

class CSteadySpeedFactorFrameListener : public CGameState {
public:
    // Forgets the input of the state before, pauses play and connects the
    // input of the state the flags name.
    void enter() override;
    // The hand-over releases the pause.
    void exit() override;
    void reset();
    bool frameStarted(const Ogre::FrameEvent& event) override;
    // Leaves the warm-up for the state the flags name.
    void handOver();

    int frameCount = 0;

private:
    CTickClock clock;
};

extern CSteadySpeedFactorFrameListener* gWarmUpListener;

// Begins the warm-up for the state the flags name.
void startWarmUp();
