#pragma once
// Raw input tables filled by the OIS listeners, and the queries that read
// them: peeking leaves a flag alone, taking reads and clears it (one press).
// Beside the held flags, the listeners latch every press of a key, a mouse
// button or a joystick button until it is taken, so that a press released
// again before anyone looked still counts once.

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

constexpr int JOY_DEAD_ZONE = 256;
constexpr int KEY_COUNT = 256;
constexpr int MOUSE_BUTTON_COUNT = 7;
constexpr int JOY_BUTTON_COUNT = 32;
// The joystick's left stick, the only one that steers.
enum JoyAxis {
    JOY_UP_DOWN = 0,    // negative is up
    JOY_LEFT_RIGHT = 1, // negative is left
};
constexpr int JOY_AXIS_COUNT = 2;

namespace CInputState {
extern bool keys[KEY_COUNT];
extern bool keyPresses[KEY_COUNT];
extern bool mouseButtons[MOUSE_BUTTON_COUNT];
extern bool mouseButtonPresses[MOUSE_BUTTON_COUNT];
extern bool joyButtons[JOY_BUTTON_COUNT];
extern bool joyButtonPresses[JOY_BUTTON_COUNT];
extern int joyAxes[JOY_AXIS_COUNT];
extern int mouseX;
extern int mouseY;
} // namespace CInputState

class CKeyListener : public OIS::KeyListener {
public:
    bool keyPressed(const OIS::KeyEvent& event) override;
    bool keyReleased(const OIS::KeyEvent& event) override;
};

class CMouseListener : public OIS::MouseListener {
public:
    bool mouseMoved(const OIS::MouseEvent& event) override;
    bool mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
};

class CJoyStickListener : public OIS::JoyStickListener {
public:
    bool buttonPressed(const OIS::JoyStickEvent& event, int button) override;
    bool buttonReleased(const OIS::JoyStickEvent& event, int button) override;
    bool axisMoved(const OIS::JoyStickEvent& event, int axis) override;
};

extern CKeyListener* gKeyListener;
extern CMouseListener* gMouseListener;
extern CJoyStickListener* gJoyStickListener;

bool peekKey(int key);
bool takeKey(int key);
bool peekMouseButton(int button);
bool takeMouseButton(int button);
bool peekJoyButton(int button);
// Whether the key or button was pressed since it was last taken, held or not.
bool takeKeyPress(int key);
bool takeMouseButtonPress(int button);
bool takeJoyButtonPress(int button);

bool joyUp();
bool joyDown();
bool joyLeft();
bool joyRight();

// Forgets every key, button, latched press and axis (the mouse position
// stays), so that nothing pressed in one state leaks into the next.
void clearInputState();

// Drops the key events the keyboard holds for its next capture, unheard:
// the menu state reads keys so until the player has seen the menu.
void discardBufferedKeys();
