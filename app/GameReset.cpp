#include "app/GameReset.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/DevFrameListener.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/IntroFrameListener.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/MenuFrameListener.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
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
#include <OgreRoot.h>

namespace {

void resetHud()
{
    clearHudCaptions();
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
    gPlayListener->dx = gPlayListener->dy = 0;
    gPlayListener->awardDisplayCut = false;
    gSaveListener->reset();
    gLoaderListener->lastActivity = nullptr;
    CTickClock::restartAll();
}

void unregisterStates()
{
    for (Ogre::FrameListener* state :
         {static_cast<Ogre::FrameListener*>(gLoaderListener), static_cast<Ogre::FrameListener*>(gWarmUpListener),
          static_cast<Ogre::FrameListener*>(gMenuListener), static_cast<Ogre::FrameListener*>(gPlayListener),
          static_cast<Ogre::FrameListener*>(gSaveListener), static_cast<Ogre::FrameListener*>(gAchievementsListener),
          static_cast<Ogre::FrameListener*>(gIntroListener), static_cast<Ogre::FrameListener*>(gDevListener)})
        if (state)
            gRoot->removeFrameListener(state);
}

} // namespace

void resetPlay()
{
    gInGameMenuOpen = false;
    gResumePlay = false;
    resetObjects();
    resetActivityState();
    gGameOverPending = false;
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
    unregisterStates();
    // The screen as the world made it, not black.
    if (gFadeOverlay)
        gFadeOverlay->hide();
    resetStateFlags();
    gWarmUpListener->reset(); // the speed factors with it
    resetSpeedFactors();
    forgetLastGame();
    for (auto& sequence : gReinforcementSequences)
        sequence.reset();
    resetPlay();
}
