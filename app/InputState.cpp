/*
 * Turns keyboard, mouse and joystick events into tables that the game reads when it needs them.
 * The listeners write two kinds of flag: a held flag, set on press and updated on release, and a
 * press latch, which a release leaves alone. The peek functions only read, while the take
 * functions also clear what they find. Flag access goes through range-checked helpers, so an index
 * outside a table is ignored on writing and reads as not set.
 */
#include "app/InputState.h"
#include "app/Application.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace CInputState {
bool keys[KEY_COUNT] = {};
bool keyPresses[KEY_COUNT] = {};
bool mouseButtons[MOUSE_BUTTON_COUNT] = {};
bool mouseButtonPresses[MOUSE_BUTTON_COUNT] = {};
bool joyButtons[JOY_BUTTON_COUNT] = {};
bool joyButtonPresses[JOY_BUTTON_COUNT] = {};
// Signed positions, indexed by table axis rather than by the device's own number; 0 means centred
// or within the dead zone.
int joyAxes[JOY_AXIS_COUNT] = {};
int mouseX = 0;
int mouseY = 0;
} // namespace CInputState

CKeyListener* gKeyListener = nullptr;
CMouseListener* gMouseListener = nullptr;
CJoyStickListener* gJoyStickListener = nullptr;

namespace {

bool inRange(int index, int count) { return index >= 0 && index < count; }

bool peekFlag(const bool* table, int count, int index)
{
    return inRange(index, count) && table[index];
}

// Hands a flag to one caller only: the first take returns true and clears it, and later ones
// return false until an event sets it again.
bool takeFlag(bool* table, int count, int index)
{
    if (!peekFlag(table, count, index))
        return false;
    table[index] = false;
    return true;
}

// The array's size is deduced, so a table that grows is still cleared whole; Value() gives false
// for the flags and 0 for the axes.
template <class Value, std::size_t Count>
void clearTable(Value (&table)[Count])
{
    std::fill(table, table + Count, Value());
}

void setFlag(bool* table, int count, int index, bool value)
{
    if (inRange(index, count))
        table[index] = value;
}

// Linux joysticks number their axes in evdev order: 0 is the left stick's
// left-right, 1 its up-down. Other axes differ from pad to pad (triggers
// rest at the far end) and are not read.
int tableAxisFor(int deviceAxis)
{
    switch (deviceAxis) {
    case 0: return JOY_LEFT_RIGHT;
    case 1: return JOY_UP_DOWN;
    default: return -1;
    }
}

} // namespace

bool CKeyListener::keyPressed(const OIS::KeyEvent& event)
{
    setFlag(CInputState::keys, KEY_COUNT, event.key, true);
    setFlag(CInputState::keyPresses, KEY_COUNT, event.key, true);
    return true;
}

bool CKeyListener::keyReleased(const OIS::KeyEvent& event)
{
    // The latch in keyPresses stays set, so a key tapped and let go between two reads still counts
    // as a press.
    setFlag(CInputState::keys, KEY_COUNT, event.key, false);
    return true;
}

bool CMouseListener::mouseMoved(const OIS::MouseEvent& event)
{
    CInputState::mouseX = event.state.X.abs;
    CInputState::mouseY = event.state.Y.abs;
    return true;
}

bool CMouseListener::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    setFlag(CInputState::mouseButtons, MOUSE_BUTTON_COUNT, id, event.state.buttonDown(id));
    setFlag(CInputState::mouseButtonPresses, MOUSE_BUTTON_COUNT, id, true);
    return true;
}

bool CMouseListener::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    setFlag(CInputState::mouseButtons, MOUSE_BUTTON_COUNT, id, event.state.buttonDown(id));
    return true;
}

bool CJoyStickListener::buttonPressed(const OIS::JoyStickEvent&, int button)
{
    setFlag(CInputState::joyButtons, JOY_BUTTON_COUNT, button, true);
    setFlag(CInputState::joyButtonPresses, JOY_BUTTON_COUNT, button, true);
    return true;
}

bool CJoyStickListener::buttonReleased(const OIS::JoyStickEvent&, int button)
{
    setFlag(CInputState::joyButtons, JOY_BUTTON_COUNT, button, false);
    return true;
}

bool CJoyStickListener::axisMoved(const OIS::JoyStickEvent& event, int axis)
{
    int tableAxis = tableAxisFor(axis);
    // Checks the index against the axes this event carries before it is used to read one.
    if (tableAxis < 0 || axis >= int(event.state.mAxes.size()))
        return true;
    int value = event.state.mAxes[axis].abs;
    // A value exactly at JOY_DEAD_ZONE counts as centred. Beyond it the value is kept unscaled, so
    // the direction tests need only its sign.
    CInputState::joyAxes[tableAxis] = std::abs(value) <= JOY_DEAD_ZONE ? 0 : value;
    return true;
}

bool peekKey(int key) { return peekFlag(CInputState::keys, KEY_COUNT, key); }
// This clears the held flag, not a latch: peekKey then also returns false, even with the key still
// down, until another press event arrives.
bool takeKey(int key) { return takeFlag(CInputState::keys, KEY_COUNT, key); }

bool peekMouseButton(int button)
{
    return peekFlag(CInputState::mouseButtons, MOUSE_BUTTON_COUNT, button);
}

bool takeMouseButton(int button)
{
    return takeFlag(CInputState::mouseButtons, MOUSE_BUTTON_COUNT, button);
}

bool peekJoyButton(int button)
{
    return peekFlag(CInputState::joyButtons, JOY_BUTTON_COUNT, button);
}

bool takeKeyPress(int key) { return takeFlag(CInputState::keyPresses, KEY_COUNT, key); }

bool takeMouseButtonPress(int button)
{
    return takeFlag(CInputState::mouseButtonPresses, MOUSE_BUTTON_COUNT, button);
}

bool takeJoyButtonPress(int button)
{
    return takeFlag(CInputState::joyButtonPresses, JOY_BUTTON_COUNT, button);
}

// Negative is up and left, positive is down and right; a centred axis makes both tests of its pair
// false.
bool joyUp() { return CInputState::joyAxes[JOY_UP_DOWN] < 0; }
bool joyDown() { return CInputState::joyAxes[JOY_UP_DOWN] > 0; }
bool joyLeft() { return CInputState::joyAxes[JOY_LEFT_RIGHT] < 0; }
bool joyRight() { return CInputState::joyAxes[JOY_LEFT_RIGHT] > 0; }

// A key or button still held reads as up afterwards, until its next press event. The mouse
// position is left as it was.
void clearInputState()
{
    clearTable(CInputState::keys);
    clearTable(CInputState::keyPresses);
    clearTable(CInputState::mouseButtons);
    clearTable(CInputState::mouseButtonPresses);
    clearTable(CInputState::joyButtons);
    clearTable(CInputState::joyButtonPresses);
    clearTable(CInputState::joyAxes);
}

void discardBufferedKeys()
{
    if (!gKeyboard)
        return;
    OIS::KeyListener* listener = gKeyboard->getEventCallback();
    // With no callback set, capture uses up the waiting events without calling the listener, so
    // neither presses nor releases among them reach the tables. The flags already set stay as they
    // are, and the listener is put back for later captures.
    gKeyboard->setEventCallback(nullptr);
    gKeyboard->capture();
    gKeyboard->setEventCallback(listener);
}
