/*
 * Feeds made-up key, pad and mouse events to the global listeners and checks what the free
 * functions then report. Two records are told apart: the held flags, which the peek functions read
 * and the take functions clear, and the press latches, which outlive a release until a take-press
 * function or clearInputState() drops them. Pad axes and the mouse position are read straight from
 * CInputState. All of this is global state, so each test starts from a reset world.
 */
#include "app/InputState.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Moves one axis of a six-axis pad.
void moveAxis(int axis, int value)
{
    // A default state has no axes, so the vector must be sized before it is indexed. The other
    // five stay at 0, as on a pad where only this stick or trigger moved.
    OIS::JoyStickState state;
    state.mAxes.resize(6);
    state.mAxes[axis].abs = value;
    gJoyStickListener->axisMoved(OIS::JoyStickEvent(nullptr, state), axis);
}

// The listeners are the world's, made when it is set up.
class InputState : public TestSupport::HeadlessTest {
protected:
    void SetUp() override { TestSupport::resetWorld(); }
};

} // namespace

TEST_F(InputState, TakingAKeyClearsItAndPeekingDoesNot)
{
    // The key stays down from here to the release, yet the first take uses the press up. Only a
    // release and a new press make the key readable again.
    gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
    EXPECT_TRUE(peekKey(OIS::KC_SPACE));
    EXPECT_TRUE(peekKey(OIS::KC_SPACE));
    EXPECT_TRUE(takeKey(OIS::KC_SPACE));
    EXPECT_FALSE(takeKey(OIS::KC_SPACE)) << "a held key is one press";
    gKeyListener->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
    gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
    EXPECT_TRUE(takeKey(OIS::KC_SPACE));
    // One index below the table and one past its end: both answer false and must not be used to
    // read the array.
    EXPECT_FALSE(peekKey(-1));
    EXPECT_FALSE(takeKey(KEY_COUNT));
}

// A tap between two looks is gone from the held flags but counts once.
TEST_F(InputState, APressStaysLatchedUntilTakenEvenAfterItsRelease)
{
    OIS::JoyStickEvent joyEvent(nullptr, OIS::JoyStickState());
    OIS::MouseState mouse;
    gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_LCONTROL, 0));
    gKeyListener->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_LCONTROL, 0));
    gJoyStickListener->buttonPressed(joyEvent, 3);
    gJoyStickListener->buttonReleased(joyEvent, 3);
    // The mouse event carries a bit mask of the buttons down after the change, so the bit is set
    // before the press is sent and cleared before the release.
    mouse.buttons = 1 << OIS::MB_Left;
    gMouseListener->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    mouse.buttons = 0;
    gMouseListener->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    EXPECT_FALSE(peekKey(OIS::KC_LCONTROL));
    EXPECT_FALSE(peekJoyButton(3));
    EXPECT_FALSE(peekMouseButton(OIS::MB_Left));
    EXPECT_TRUE(takeKeyPress(OIS::KC_LCONTROL));
    EXPECT_FALSE(takeKeyPress(OIS::KC_LCONTROL)) << "one press";
    EXPECT_TRUE(takeJoyButtonPress(3));
    EXPECT_FALSE(takeJoyButtonPress(3));
    EXPECT_TRUE(takeMouseButtonPress(OIS::MB_Left)) << "a click between two looks";
    EXPECT_FALSE(takeMouseButtonPress(OIS::MB_Left));
    EXPECT_FALSE(takeMouseButtonPress(OIS::MB_Right));

    // These three are never released or taken, so their latches are still set when
    // clearInputState() runs.
    gKeyListener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    gJoyStickListener->buttonPressed(joyEvent, 0);
    mouse.buttons = 1 << OIS::MB_Right;
    gMouseListener->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Right);
    clearInputState();
    EXPECT_FALSE(takeKeyPress(OIS::KC_ESCAPE)) << "no press leaks into the next state";
    EXPECT_FALSE(takeJoyButtonPress(0));
    EXPECT_FALSE(takeMouseButtonPress(OIS::MB_Right));
    // The latch functions refuse indices outside their tables, just as the held ones do.
    EXPECT_FALSE(takeKeyPress(KEY_COUNT));
    EXPECT_FALSE(takeJoyButtonPress(-1));
    EXPECT_FALSE(takeMouseButtonPress(MOUSE_BUTTON_COUNT));
}

// Only the left stick is read: device axis 0 is its left-right, 1 its
// up-down; the right stick and the triggers give no direction.
TEST_F(InputState, AxesHaveADeadZoneAndOnlyTheLeftStickGivesDirections)
{
    struct Case {
        int deviceAxis, value, upDown, leftRight;
        const char* directions; // of up, down, left, right: those that hold
    } cases[] = {
        {1, 256, 0, 0, ""},          {1, -256, 0, 0, ""},
        {1, 257, 257, 0, "down"},    {1, -300, -300, 0, "up"},
        {0, -257, 0, -257, "left"},  {0, 32767, 0, 32767, "right"},
        {2, -32768, 0, 0, ""}, // a trigger at rest
        {3, -32768, 0, 0, ""}, // the right stick
        {4, 5000, 0, 0, ""},
    };
    // The zone's edge belongs to it: 256 reads as 0, while 257 passes unchanged, with nothing
    // subtracted. Each row starts cleared, so that the deflection of the row before cannot pass
    // for its own.
    for (const Case& c : cases) {
        clearInputState();
        moveAxis(c.deviceAxis, c.value);
        EXPECT_EQ(CInputState::joyAxes[JOY_UP_DOWN], c.upDown) << c.deviceAxis << " " << c.value;
        EXPECT_EQ(CInputState::joyAxes[JOY_LEFT_RIGHT], c.leftRight) << c.deviceAxis << " " << c.value;
        std::string held = std::string(joyUp() ? "up" : "") + (joyDown() ? "down" : "")
                           + (joyLeft() ? "left" : "") + (joyRight() ? "right" : "");
        EXPECT_EQ(held, c.directions) << c.deviceAxis << " " << c.value;
    }
}

TEST_F(InputState, ButtonsOutsideTheirTablesAreIgnored)
{
    OIS::JoyStickState idle;
    OIS::JoyStickEvent event(nullptr, idle);
    // Button 31 has the last slot of the table, and 32 would be written just past it.
    gJoyStickListener->buttonPressed(event, 31);
    gJoyStickListener->buttonPressed(event, 32);
    EXPECT_TRUE(peekJoyButton(31));
    EXPECT_FALSE(peekJoyButton(32));

    OIS::MouseState pressed;
    pressed.buttons = 1 << OIS::MB_Button7;
    gMouseListener->mousePressed(OIS::MouseEvent(nullptr, pressed), OIS::MB_Button7);
    // Every slot is looked at, so a press stored under a wrong button would show as well.
    for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button)
        EXPECT_FALSE(peekMouseButton(button));
}

TEST_F(InputState, MouseButtonsFollowTheEventState)
{
    OIS::MouseState state;
    state.buttons = 1 << OIS::MB_Left;
    gMouseListener->mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    EXPECT_TRUE(takeMouseButton(OIS::MB_Left));
    state.buttons = 0;
    // The right button is released without having been pressed, and the mask is empty, so nothing
    // may turn its flag on.
    gMouseListener->mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Right);
    EXPECT_FALSE(peekMouseButton(OIS::MB_Right)) << "a release without its press reads false";
    state.X.abs = 123;
    state.Y.abs = 45;
    gMouseListener->mouseMoved(OIS::MouseEvent(nullptr, state));
    clearInputState();
    EXPECT_EQ(CInputState::mouseX, 123) << "clearing keeps the mouse position";
    EXPECT_EQ(CInputState::mouseY, 45);
}
