#pragma once
// The menu state: feeds the menu's animations and its camera pan.

#include "app/GameStates.h"
#include "app/GameTime.h"

class CMenuFrameListener : public CGameState {
public:
    void enter() override;
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;

private:
    void readKeyboard();

    CTickClock clock;
    bool menuSeen = false; // a frame before this one showed the menu
};

extern CMenuFrameListener* gMenuListener;
