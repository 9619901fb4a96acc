#pragma once
// A developer state that flies the camera by keys; nothing selects it in a
// normal run (gDevMode stays false).

#include "app/GameStates.h"
#include "app/GameTime.h"

class CDevFrameListener : public CGameState {
public:
    void enter() override;
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;

private:
    CTickClock clock;
};

extern CDevFrameListener* gDevListener; // made on first use

void moveDevCamera();
void leaveDevMode();
