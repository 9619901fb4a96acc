#pragma once
// The play state: steering, the camera's follow, the collision pass, the
// dive countdown and the walk of both active lists, once per tick.

#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/StateFlags.h"

// The ship's steering codes, written into its `state`: x grows to the
// right, depth grows toward the camera (back).
enum SteerDirection {
    STEER_NONE = 0,
    STEER_LEFT = 2,
    STEER_RIGHT = 3,
    STEER_FORWARD = 4,
    STEER_BACK = 5,
    STEER_LEFT_FORWARD = 6,
    STEER_LEFT_BACK = 7,
    STEER_RIGHT_FORWARD = 8,
    STEER_RIGHT_BACK = 9,
};

// The code of a steering: dx and dy are -1, 0 or 1.
int steerCode(int dx, int dy);

class CPlayFrameListener : public CGameState {
public:
    // An award display that the in-game menu cut short goes on with play.
    void enter() override;
    bool frameStarted(const Ogre::FrameEvent& event) override;

    void steerByKeyboard();
    void steerByJoystick();

    int dx = 0, dy = 0;

private:
    // One tick of play.
    void step();
    // Left wins over right and up over down when both are held.
    void steer(bool left, bool right, bool up, bool down, bool fire);
    void followShip();
    void countDownToDive();

    CTickClock clock;
};

extern CPlayFrameListener* gPlayListener;

// Leaves play for the menu in the given mode; the level stays as it is.
void openInGameMenu(MenuMode mode);
