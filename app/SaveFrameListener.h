#pragma once
// Commits a finished level to the active profile and writes it, then keeps
// the saving indicator up for a second before it fades.

#include "app/GameStates.h"

// A side state: it runs beside whichever state steps.
class CSaveFrameListener : public CGameState {
public:
    void enter() override;
    void reset();
    bool frameStarted(const Ogre::FrameEvent& event) override;

    bool done = false;
    float timer = 0;
};

extern CSaveFrameListener* gSaveListener;

// Adds the level's score, awards, lives change and the ship's energy to the
// working profile record and writes it as the selected profile.
void commitLevelToProfile();
