#pragma once
// The start-up screens: the maker's splash with its jingle, then the screen
// that tells how the game saves. Each can be skipped after a second and ends
// in a fade to black.

#include "app/GameStates.h"

#include <string>

namespace Ogre {
class Billboard;
class BillboardSet;
class Entity;
class SceneNode;
} // namespace Ogre

class CIntroFrameListener : public CGameState {
public:
    // Puts the camera above the screens, looking straight down.
    CIntroFrameListener();
    ~CIntroFrameListener() override;
    CIntroFrameListener(const CIntroFrameListener&) = delete;
    CIntroFrameListener& operator=(const CIntroFrameListener&) = delete;

    // Builds the current screen (the splash, or the saving screen once
    // savingMode is set) and starts its animation.
    void setUp();
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;
    // One frame of the screen's animation.
    void animate();
    // Starts the screen's closing fade.
    void finish();
    // Removes and destroys the screens' scene objects; may run twice.
    void teardown();

    float spin = 0;      // degrees, the saving screen's turning billboard
    float clock = 0;     // ticks on the current screen
    float fadeClock = 0; // ticks of the splash billboard's full fade
    float duration = 330;
    bool animating = false;
    bool savingMode = false;
    bool finishing = false;
    Ogre::Entity* planeEntity = nullptr;
    Ogre::SceneNode* planeNode = nullptr;
    Ogre::BillboardSet* firstSet = nullptr;
    Ogre::BillboardSet* secondSet = nullptr;
    Ogre::Billboard* billboard = nullptr;
    float billboardAlpha = 0;
    Ogre::SceneNode* setNode = nullptr;

    // Inside frameRenderingQueued; the intro's end then leaves the delete
    // to the end of the frame, since the end comes from this frame's walk.
    bool inFrame = false;
    bool retired = false;

private:
    void setUpSplash();
    void setUpSavingScreen();
    bool skipAsked(bool pressed);
    void runScreenClock();
    void logScreen(const std::string& what) const;
};

// Made when the intro first starts, deleted when it ends.
extern CIntroFrameListener* gIntroListener;

// The end of the intro at black: its input and listener go, the main menu's
// resources are loaded and the loader builds the title menu.
void endIntro();
