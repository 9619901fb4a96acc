#pragma once
// The game states and the one owner that switches them. One state is
// current at a time (loader, warm-up, intro, menu, play); side states run
// beside it (the save, the award display). Each begins in `enter` and ends in
// `exit`, called only by the switch, so that no state has to guess from the
// frames it missed whether it has just begun.

#include <OgreFrameListener.h>

#include <set>

class CGameState : public Ogre::FrameListener {
public:
    // As the state begins, before its first frame: a stepped state restarts
    // its tick clock here.
    virtual void enter() {}
    // As it ends, once the engine has been told to stop calling it.
    virtual void exit() {}
};

class CStateSwitch {
public:
    // Exits the current state and enters `next`; a state already current
    // goes on as it is. Both take effect on the engine's next dispatch of
    // frame callbacks: a state left in its own frame method finishes it.
    void switchTo(CGameState* next);
    // Exits the current state and leaves none until the next switch.
    void leave();

    // (Re)enters a side state; it runs until stopped.
    void startSide(CGameState* side);
    void stopSide(CGameState* side);
    bool sideRunning(CGameState* side) const { return sides.count(side) != 0; }
    // The state now current; none from a `leave` to the next switch.
    CGameState* current() const { return currentState; }

    // Exits the current state and every side state: none runs, as before
    // the first switch.
    void stopAll();

private:
    CGameState* currentState = nullptr;
    std::set<CGameState*> sides;
};

extern CStateSwitch gStateSwitch;
