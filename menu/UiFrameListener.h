#pragma once
// While a menu exists: the frame listener that carries the menu's run flag,
// and the keyboard and mouse listener that feeds the menu documents.

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>
#include <OgreFrameListener.h>

#include <map>

class UiContext;

class UiFrameListener : public Ogre::FrameListener, public OIS::MouseListener, public OIS::KeyListener {
public:
    // Takes the keyboard's and the mouse's event callbacks (of the devices
    // that are present) until it is deleted.
    explicit UiFrameListener(UiContext* uiContext);
    ~UiFrameListener() override;

    // False once `running` has been cleared: the render loop then ends.
    bool frameStarted(const Ogre::FrameEvent& event) override;

    bool mouseMoved(const OIS::MouseEvent& event) override;
    bool mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button) override;
    bool mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button) override;
    bool keyPressed(const OIS::KeyEvent& event) override;
    bool keyReleased(const OIS::KeyEvent& event) override;

    // Ctrl, Shift and Alt from the keyboard; the lock keys from the X
    // server, each counted only while it is toggled on and not held down.
    int currentModifiers() const;
    void fillKeyTable();
    // The key identifier of an OIS key code; 0 for a code the table lacks.
    int keyIdentifier(int keyCode) const;

    bool running;
    UiContext* context;
    std::map<int, int> keyIdentifiers;
};
