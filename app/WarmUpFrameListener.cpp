#include "app/WarmUpFrameListener.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/DevFrameListener.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/IntroFrameListener.h"
#include "app/LevelState.h"
#include "app/MenuFrameListener.h"
#include "app/ObjectList.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/TextConversion.h"

#include <OgreLogManager.h>

CSteadySpeedFactorFrameListener* gWarmUpListener = nullptr;

namespace {

constexpr int WARM_UP_FRAMES = int(gTicksPerSecond / 3);

void connectInput()
{
    if (!gIntroDone) {
        if (gKeyboard)
            gKeyboard->setEventCallback(gKeyListener);
        if (gMouse)
            gMouse->setEventCallback(gMouseListener);
    } else if (gInGame) {
        if (gJoystick && !gKeyboardControl)
            gJoystick->setEventCallback(gJoyStickListener);
        if (gKeyboard)
            gKeyboard->setEventCallback(gKeyListener);
    }
}

// Said in the log for the tests of the real game, which wait for it.
void logResumedPlay()
{
    Ogre::LogManager::getSingleton().logMessage("Play resumes at level " + toString(gLevel), Ogre::LML_NORMAL);
}

void registerPlayState()
{
    if (!gDevMode) {
        gStateSwitch.switchTo(gPlayListener);
        return;
    }
    if (!gDevListener)
        gDevListener = new CDevFrameListener;
    gStateSwitch.switchTo(gDevListener);
}

} // namespace

void CSteadySpeedFactorFrameListener::enter()
{
    clearInputState();
    // Nothing advances during the warm-up: its first frames carry the long
    // build's time.
    gPaused = true;
    reset();
    clock.restart();
    connectInput();
}

void CSteadySpeedFactorFrameListener::exit()
{
    gPaused = false;
}

void CSteadySpeedFactorFrameListener::reset()
{
    frameCount = 0;
    gSpeedFactor = 0;
    gFrameTicks = 0;
}

// The warm-up waits for the frame time to settle, so it counts frames, not
// ticks; the effects still in play go on tick by tick meanwhile.
bool CSteadySpeedFactorFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    gFrameTicks = ticksFor(event.timeSinceLastFrame);
    ++frameCount;
    if (frameCount <= WARM_UP_FRAMES)
        runTicks(clock, gFrameTicks, walkNonCollideables, [] { return gPaused; });
    else
        handOver();
    return true;
}

void CSteadySpeedFactorFrameListener::handOver()
{
    if (!gIntroDone) {
        if (!gIntroListener)
            gIntroListener = new CIntroFrameListener;
        int action = FADE_SHOW_INTRO;
        startActivity(ACT_FADE_OUT, -1, 0, &action);
        gStateSwitch.switchTo(gIntroListener);
    } else if (gInGame) {
        if (gResumePlay) {
            gResumePlay = false;
            logResumedPlay();
        } else {
            int action = FADE_SHOW_INTRO;
            startActivity(ACT_FADE_IN, -1, 0, &action);
        }
        registerPlayState();
    } else if (gInMenu) {
        gStateSwitch.switchTo(gMenuListener);
    }
}

void startWarmUp()
{
    gStateSwitch.switchTo(gWarmUpListener);
}
