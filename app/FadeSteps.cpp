#include "app/FadeSteps.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/IntroFrameListener.h"
#include "app/LevelFlowSteps.h"
#include "app/LoaderFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "menu/MainMenu.h"

#include <Overlay/OgreOverlay.h>

#include <algorithm>

namespace {

constexpr float FADE_STEP = 0.05f; // alpha per tick: a fade takes 20 ticks

bool awardDisplayRunning()
{
    return gAwardListenerAdded || !gAwardQueue.empty() || !gAwardReady || gMusicDucking;
}

// Leaving a level for the title: a display still running would go on over
// the title and at its end resume the level's track there, and a track that
// a display paused would come back mid-way in the next game. A playing track
// is left to the title's own fade-out.
void leaveLevelSound()
{
    if (awardDisplayRunning()) {
        endAchievementDisplay();
        return;
    }
    CSound* track = currentMusicTrack();
    if (track && !track->isPlaying())
        track->stop();
}

// Out of the menu or the finished game, back to the title.
void backToTitle()
{
    hideGameOverPicture();
    leaveLevelSound();
    CMainMenu::returnToTitle();
}

void fadeIn(int action)
{
    startActivity(ACT_FADE_IN, -1, 0, &action);
}

void performFadeAction(int action)
{
    switch (action) {
    case FADE_TO_TITLE:
        backToTitle();
        break;
    case FADE_START_GAME:
        if (gMainMenu)
            gMainMenu->startPlay();
        break;
    case FADE_NEXT_LEVEL:
        gResumePlay = false;
        gPaused = true; // nothing of the finished level moves until the next is built
        gStateSwitch.switchTo(gLoaderListener);
        break;
    case FADE_GAME_OVER:
        backToTitle();
        break;
    case FADE_SHOW_INTRO:
        if (gIntroListener)
            gIntroListener->setUp();
        fadeIn(FADE_SHOW_INTRO);
        playEffect(EFFECT_JINGLE);
        break;
    case FADE_INTRO_DONE:
        endIntro();
        break;
    case FADE_SHOW_SAVE_INFO:
        if (gIntroListener) {
            gIntroListener->savingMode = true;
            gIntroListener->setUp();
        }
        fadeIn(FADE_SHOW_INTRO);
        break;
    default:
        break;
    }
}

} // namespace

void stepFadeOut(CActivity& activity)
{
    activity.alpha = std::min(1.0f, activity.alpha + FADE_STEP * gSpeedFactor);
    setUnitAlpha(gFadeUnit, activity.alpha);
    if (activity.alpha < 1)
        return;
    // One fully black frame is drawn before the screen changes under it:
    // the action waits for a step that begins a later frame.
    if (activity.holdBlack || !gFirstStepOfFrame) {
        activity.holdBlack = false;
        return;
    }
    // The action may send every activity home, this one included, and take
    // it from the pool again for something else: it is done with first and
    // not touched afterwards.
    int action = activity.fadeAction;
    activity.finished = true;
    performFadeAction(action);
}

void stepFadeIn(CActivity& activity)
{
    activity.alpha = std::max(0.0f, activity.alpha - FADE_STEP * gSpeedFactor);
    setUnitAlpha(gFadeUnit, activity.alpha);
    if (activity.alpha > 0)
        return;
    int action = activity.fadeAction;
    activity.finished = true;
    if (action == FADE_TO_TITLE)
        gWarmUpListener->handOver();
    gFadeOverlay->hide();
}
