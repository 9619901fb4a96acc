#pragma once
// The loader: registered for single frames, it decides by the state flags
// what comes after every change of state.

#include "app/GameStates.h"

class CActivity;

class CLoaderFrameListener : public CGameState {
public:
    bool frameStarted(const Ogre::FrameEvent& event) override;

    CActivity* lastActivity = nullptr; // the activity it last started
};

extern CLoaderFrameListener* gLoaderListener;

// The flags of a change from the game into a menu of `menuMode`, with the
// game's keyboard and joystick callbacks cut; the caller then hands over to
// the loader.
void leaveGameForMenu(int menuMode);
