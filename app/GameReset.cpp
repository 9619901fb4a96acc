/*
 * Brings the game's state back to a known start in two layers. resetPlay puts the world of play
 * back; resetGame first stops the running states and drops what outlasts a single game, then ends
 * in resetPlay. Much of the work is done by other modules' own resets, and the local helpers group
 * the HUD, object and listener steps.
 */
#include "app/GameReset.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "app/PlayerNotices.h"
#include "app/PlayFrameListener.h"
#include "app/ReinforcementSequences.h"
#include "app/SaveFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "hud/Layer.h"
#include "menu/MenuScene.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/ExtraEnemies.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"

#include <Overlay/OgreOverlay.h>

namespace {

void resetHud()
{
    clearHudCaptions();
    // Without a layer, the captions and the game-over picture are still reset.
    if (gHudLayer)
        gHudLayer->setAlphaModifier(0.5f);
    hideGameOverPicture();
}

void resetObjects()
{
    deactivateAll();
    resetObjectLists();
    resetEnemyState();
    resetExtraEnemies();
    resetExplosionCursors();
    resetMissileState();
    resetLaserState();
    resetFlashLights();
    gHeroScripted = false;
}

void resetStateListeners()
{
    // The play, save and loader listeners are used unchecked, so they must exist before either
    // reset runs.
    gPlayListener->dx = gPlayListener->dy = 0;
    gSaveListener->reset();
    gLoaderListener->lastActivity = nullptr;
    CTickClock::restartAll();
}

} // namespace

void resetPlay()
{
    gInGameMenuOpen = false;
    gResumePlay = false;
    resetObjects();
    resetActivityState();
    gGameOverPending = false;
    gHiscoreOwed = false;
    resetLevelState();
    resetLevelDefinition();
    resetPlayField();
    resetFormationGrid();
    resetAwards();
    resetMenuScene();
    resetHud();
    clearInputState();
    resetStateListeners();
}

void resetGame()
{
    // The states stop before the values are reset: their exit methods run here, and whatever those
    // write to a value reset below does not survive.
    gStateSwitch.stopAll();
    // The screen as the world made it, not black.
    if (gFadeOverlay)
        gFadeOverlay->hide();
    resetStateFlags();
    gWarmUpListener->reset(); // the speed factors with it
    resetSpeedFactors();
    forgetLastGame();
    gPlayerNotices.clear();
    // With the sequences gone, enemySequenceOf returns null, so a queued placeholder resolves to
    // kind 0 and is dropped.
    for (auto& sequence : gReinforcementSequences)
        sequence.reset();
    resetPlay();
}
