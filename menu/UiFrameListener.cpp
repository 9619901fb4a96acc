/*
 * Carries OIS keyboard and mouse events to the menu's UI context and holds the flag that keeps the
 * Ogre render loop going. Construction fills the key table and then takes the device callbacks;
 * destruction gives them back. In between, the input handlers attach the current modifier mask,
 * key handlers also translate OIS codes to KI_ identifiers, and the result goes to the global
 * gRocketContext, which therefore has to be valid for as long as events can arrive.
 */
#include "menu/UiFrameListener.h"
#include "app/Application.h"
#include "app/Platform.h"
#include "menu/MainMenu.h"
#include "menu/UiContext.h"
#include "menu/UiKeys.h"
#include "menu/UiSystem.h"

namespace {

// Keys whose identifier has the key code's own name.
const std::pair<OIS::KeyCode, UiKeyIdentifier> SAME_NAMED_KEYS[] = {
    {OIS::KC_ESCAPE, KI_ESCAPE}, {OIS::KC_1, KI_1}, {OIS::KC_2, KI_2}, {OIS::KC_3, KI_3},
    {OIS::KC_4, KI_4}, {OIS::KC_5, KI_5}, {OIS::KC_6, KI_6}, {OIS::KC_7, KI_7}, {OIS::KC_8, KI_8},
    {OIS::KC_9, KI_9}, {OIS::KC_0, KI_0}, {OIS::KC_BACK, KI_BACK}, {OIS::KC_TAB, KI_TAB},
    {OIS::KC_Q, KI_Q}, {OIS::KC_W, KI_W}, {OIS::KC_E, KI_E}, {OIS::KC_R, KI_R}, {OIS::KC_T, KI_T},
    {OIS::KC_Y, KI_Y}, {OIS::KC_U, KI_U}, {OIS::KC_I, KI_I}, {OIS::KC_O, KI_O}, {OIS::KC_P, KI_P},
    {OIS::KC_RETURN, KI_RETURN}, {OIS::KC_LCONTROL, KI_LCONTROL}, {OIS::KC_A, KI_A},
    {OIS::KC_S, KI_S}, {OIS::KC_D, KI_D}, {OIS::KC_F, KI_F}, {OIS::KC_G, KI_G}, {OIS::KC_H, KI_H},
    {OIS::KC_J, KI_J}, {OIS::KC_K, KI_K}, {OIS::KC_L, KI_L}, {OIS::KC_LSHIFT, KI_LSHIFT},
    {OIS::KC_Z, KI_Z}, {OIS::KC_X, KI_X}, {OIS::KC_C, KI_C}, {OIS::KC_V, KI_V}, {OIS::KC_B, KI_B},
    {OIS::KC_N, KI_N}, {OIS::KC_M, KI_M}, {OIS::KC_RSHIFT, KI_RSHIFT},
    {OIS::KC_MULTIPLY, KI_MULTIPLY}, {OIS::KC_LMENU, KI_LMENU}, {OIS::KC_SPACE, KI_SPACE},
    {OIS::KC_CAPITAL, KI_CAPITAL}, {OIS::KC_F1, KI_F1}, {OIS::KC_F2, KI_F2}, {OIS::KC_F3, KI_F3},
    {OIS::KC_F4, KI_F4}, {OIS::KC_F5, KI_F5}, {OIS::KC_F6, KI_F6}, {OIS::KC_F7, KI_F7},
    {OIS::KC_F8, KI_F8}, {OIS::KC_F9, KI_F9}, {OIS::KC_F10, KI_F10}, {OIS::KC_NUMLOCK, KI_NUMLOCK},
    {OIS::KC_SCROLL, KI_SCROLL}, {OIS::KC_SUBTRACT, KI_SUBTRACT}, {OIS::KC_ADD, KI_ADD},
    {OIS::KC_DECIMAL, KI_DECIMAL}, {OIS::KC_OEM_102, KI_OEM_102}, {OIS::KC_F11, KI_F11},
    {OIS::KC_F12, KI_F12}, {OIS::KC_F13, KI_F13}, {OIS::KC_F14, KI_F14}, {OIS::KC_F15, KI_F15},
    {OIS::KC_KANA, KI_KANA}, {OIS::KC_CONVERT, KI_CONVERT}, {OIS::KC_KANJI, KI_KANJI},
    {OIS::KC_NUMPADENTER, KI_NUMPADENTER}, {OIS::KC_RCONTROL, KI_RCONTROL},
    {OIS::KC_DIVIDE, KI_DIVIDE}, {OIS::KC_RMENU, KI_RMENU}, {OIS::KC_PAUSE, KI_PAUSE},
    {OIS::KC_HOME, KI_HOME}, {OIS::KC_UP, KI_UP}, {OIS::KC_LEFT, KI_LEFT}, {OIS::KC_RIGHT, KI_RIGHT},
    {OIS::KC_END, KI_END}, {OIS::KC_DOWN, KI_DOWN}, {OIS::KC_INSERT, KI_INSERT},
    {OIS::KC_DELETE, KI_DELETE}, {OIS::KC_LWIN, KI_LWIN}, {OIS::KC_RWIN, KI_RWIN},
    {OIS::KC_APPS, KI_APPS}, {OIS::KC_POWER, KI_POWER}, {OIS::KC_SLEEP, KI_SLEEP},
    {OIS::KC_WAKE, KI_WAKE},
};

// The others: punctuation by its position, the number pad's digits as the
// main row's, keys without an identifier as 0.
const std::pair<OIS::KeyCode, UiKeyIdentifier> OTHER_KEYS[] = {
    {OIS::KC_UNASSIGNED, KI_UNKNOWN}, {OIS::KC_MINUS, KI_OEM_MINUS}, {OIS::KC_EQUALS, KI_OEM_PLUS},
    {OIS::KC_LBRACKET, KI_OEM_4}, {OIS::KC_RBRACKET, KI_OEM_6}, {OIS::KC_SEMICOLON, KI_OEM_1},
    {OIS::KC_APOSTROPHE, KI_OEM_7}, {OIS::KC_GRAVE, KI_OEM_3}, {OIS::KC_BACKSLASH, KI_OEM_5},
    {OIS::KC_COMMA, KI_OEM_COMMA}, {OIS::KC_PERIOD, KI_OEM_PERIOD}, {OIS::KC_SLASH, KI_OEM_2},
    {OIS::KC_NUMPAD7, KI_7}, {OIS::KC_NUMPAD8, KI_8}, {OIS::KC_NUMPAD9, KI_9},
    {OIS::KC_NUMPAD4, KI_4}, {OIS::KC_NUMPAD5, KI_5}, {OIS::KC_NUMPAD6, KI_6},
    {OIS::KC_NUMPAD1, KI_1}, {OIS::KC_NUMPAD2, KI_2}, {OIS::KC_NUMPAD3, KI_3},
    {OIS::KC_NUMPAD0, KI_0}, {OIS::KC_ABNT_C1, KI_UNKNOWN}, {OIS::KC_NOCONVERT, KI_NONCONVERT},
    {OIS::KC_YEN, KI_UNKNOWN}, {OIS::KC_ABNT_C2, KI_UNKNOWN},
    {OIS::KC_NUMPADEQUALS, KI_OEM_NEC_EQUAL}, {OIS::KC_PREVTRACK, KI_MEDIA_PREV_TRACK},
    {OIS::KC_AT, KI_UNKNOWN}, {OIS::KC_COLON, KI_OEM_1}, {OIS::KC_UNDERLINE, KI_OEM_MINUS},
    {OIS::KC_STOP, KI_UNKNOWN}, {OIS::KC_AX, KI_OEM_AX}, {OIS::KC_UNLABELED, KI_UNKNOWN},
    {OIS::KC_NEXTTRACK, KI_MEDIA_NEXT_TRACK}, {OIS::KC_MUTE, KI_VOLUME_MUTE},
    {OIS::KC_CALCULATOR, KI_UNKNOWN}, {OIS::KC_PLAYPAUSE, KI_MEDIA_PLAY_PAUSE},
    {OIS::KC_MEDIASTOP, KI_MEDIA_STOP}, {OIS::KC_VOLUMEDOWN, KI_VOLUME_DOWN},
    {OIS::KC_VOLUMEUP, KI_VOLUME_UP}, {OIS::KC_WEBHOME, KI_BROWSER_HOME},
    {OIS::KC_NUMPADCOMMA, KI_SEPARATOR}, {OIS::KC_SYSRQ, KI_SNAPSHOT}, {OIS::KC_PGUP, KI_PRIOR},
    {OIS::KC_PGDOWN, KI_NEXT}, {OIS::KC_WEBSEARCH, KI_BROWSER_SEARCH},
    {OIS::KC_WEBFAVORITES, KI_BROWSER_FAVORITES}, {OIS::KC_WEBREFRESH, KI_BROWSER_REFRESH},
    {OIS::KC_WEBSTOP, KI_BROWSER_STOP}, {OIS::KC_WEBFORWARD, KI_BROWSER_FORWARD},
    {OIS::KC_WEBBACK, KI_BROWSER_BACK}, {OIS::KC_MYCOMPUTER, KI_UNKNOWN},
    {OIS::KC_MAIL, KI_LAUNCH_MAIL}, {OIS::KC_MEDIASELECT, KI_LAUNCH_MEDIA_SELECT},
};

// A lock key reads as on only while it is toggled and not held.
bool lockBit(bool toggled, OIS::KeyCode key)
{
    // While the key is held the bit stays clear even if the lock has just been switched on; it
    // appears on release. Without a keyboard device the toggle state alone decides.
    return toggled && !(gKeyboard && gKeyboard->isKeyDown(key));
}

} // namespace

UiFrameListener::UiFrameListener(UiContext* uiContext)
    : running(true)
    , context(uiContext)
{
    // The table is filled before the callbacks are set, so the first event already finds every
    // code.
    fillKeyTable();
    if (gKeyboard)
        gKeyboard->setEventCallback(this);
    if (gMouse)
        gMouse->setEventCallback(this);
}

UiFrameListener::~UiFrameListener()
{
    // OIS keeps only a plain pointer to its listener, so it has to be cleared before this object
    // goes away.
    if (gKeyboard)
        gKeyboard->setEventCallback(nullptr);
    if (gMouse)
        gMouse->setEventCallback(nullptr);
}

bool UiFrameListener::frameStarted(const Ogre::FrameEvent&)
{
    // Ogre asks at the start of a frame, so clearing the flag ends the loop at the next frame and
    // not in the middle of one.
    return running;
}

bool UiFrameListener::mouseMoved(const OIS::MouseEvent& event)
{
    const int modifiers = currentModifiers();
    // OIS keeps the absolute position within the width and height set in its mouse state, so it
    // fits the documents only while those match the view.
    gRocketContext->processMouseMove(event.state.X.abs, event.state.Y.abs, modifiers);
    // A wheel notch is 120 in OIS and the sign is turned round: 120 becomes -1, -240 becomes 2.
    // The division is whole-numbered, so a step of 60 becomes 0.
    if (event.state.Z.rel != 0)
        gRocketContext->processMouseWheel(event.state.Z.rel / -120, modifiers);
    return true;
}

bool UiFrameListener::mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID button)
{
    // OIS counts left as 0, right as 1 and middle as 2; the number is passed on unchanged.
    gRocketContext->processMouseButtonDown(int(button), currentModifiers());
    return true;
}

bool UiFrameListener::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID button)
{
    gRocketContext->processMouseButtonUp(int(button), currentModifiers());
    return true;
}

bool UiFrameListener::keyPressed(const OIS::KeyEvent& event)
{
    const int id = keyIdentifier(event.key);
    // Shift with the grave key toggles the debugger and returns early, so the documents get
    // neither the key press nor its character.
    if (id == KI_OEM_3 && (currentModifiers() & KM_SHIFT)) {
        setUiDebuggerVisible(!isUiDebuggerVisible());
        return true;
    }
    // A key without an identifier sends no key-down, but its character can still be typed through
    // the text branch below.
    if (id != KI_UNKNOWN)
        gRocketContext->processKeyDown(id, currentModifiers());
    // Codes up to 31 are control characters and are not sent as text. Return is the exception: it
    // arrives as a line feed, 10, whatever character OIS reports for it.
    if (event.text > 31)
        gRocketContext->processTextInput(event.text);
    else if (id == KI_RETURN)
        gRocketContext->processTextInput(10);
    return true;
}

bool UiFrameListener::keyReleased(const OIS::KeyEvent& event)
{
    const int id = keyIdentifier(event.key);
    // The release has no exception for the debugger shortcut, so a key-up may reach the documents
    // without a key-down before it.
    if (id != KI_UNKNOWN)
        gRocketContext->processKeyUp(id, currentModifiers());
    return true;
}

int UiFrameListener::currentModifiers() const
{
    int modifiers = 0;
    if (gKeyboard) {
        if (gKeyboard->isModifierDown(OIS::Keyboard::Ctrl))
            modifiers |= KM_CTRL;
        if (gKeyboard->isModifierDown(OIS::Keyboard::Shift))
            modifiers |= KM_SHIFT;
        if (gKeyboard->isModifierDown(OIS::Keyboard::Alt))
            modifiers |= KM_ALT;
    }
    // Read apart from the keyboard device: with no keyboard, Ctrl, Shift and Alt stay clear but
    // the lock bits can still be set.
    const LockKeyState locks = lockKeyState();
    if (lockBit(locks.capsLock, OIS::KC_CAPITAL))
        modifiers |= KM_CAPSLOCK;
    if (lockBit(locks.numLock, OIS::KC_NUMLOCK))
        modifiers |= KM_NUMLOCK;
    if (lockBit(locks.scrollLock, OIS::KC_SCROLL))
        modifiers |= KM_SCROLLLOCK;
    return modifiers;
}

void UiFrameListener::fillKeyTable()
{
    // Clearing first lets the table be filled again. Should a code ever stand in both lists, the
    // entry of OTHER_KEYS would win, as it is assigned later.
    keyIdentifiers.clear();
    for (const auto& entry : SAME_NAMED_KEYS)
        keyIdentifiers[entry.first] = entry.second;
    for (const auto& entry : OTHER_KEYS)
        keyIdentifiers[entry.first] = entry.second;
}

int UiFrameListener::keyIdentifier(int keyCode) const
{
    // Looked up with find because indexing would add an entry for each unknown code, which a const
    // method cannot do.
    auto found = keyIdentifiers.find(keyCode);
    return found == keyIdentifiers.end() ? KI_UNKNOWN : found->second;
}
