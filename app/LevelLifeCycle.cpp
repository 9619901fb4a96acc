/*
 * Builds a level out of pooled objects and takes it apart again. startLevel clears the level's
 * values, picks the level from the profile, empties the world and loads the resources; only with
 * the enemy data at hand does it go on to buildLoadedLevel. That resets the pools, lays the
 * corridor, places ship, camera and light, and starts the activities that carry the level on.
 * gLevel has to be set first, because group, boss, pools and queue are all worked out from it.
 */
#include "app/LevelLifeCycle.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/CorridorScenery.h"
#include "app/FloorShadows.h"
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/GameStates.h"
#include "app/LoaderFrameListener.h"
#include "app/StateFlags.h"
#include "app/TextConversion.h"
#include "app/Application.h"
#include "app/World.h"
#include "app/Awards.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "hud/Caption.h"
#include "hud/Layer.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace {

// Eighteen entries in the order they are enqueued; kind 2 comes fourth, ninth and seventeenth.
constexpr int LEVEL_TWO_QUEUE[] = {1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1};
constexpr int PLACEHOLDER_ENTRIES = 29;

void resetCollideablePool(int listId)
{
    for (CObjectNode* node = gObjectLists[listId]->head; node; node = node->next)
        node->collideable()->reset();
}

void resetNonCollideablePool(int listId)
{
    for (CObjectNode* node = gObjectLists[listId]->head; node; node = node->next)
        node->nonCollideable()->reset();
}

void logNormal(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

void startLevelValues()
{
    // Score and lives are kept here as differences from the profile, so a new level starts them at
    // zero and updateHud adds the stored values.
    gLevelOver = false;
    gLevelLivesDelta = 0;
    gLevelScore = 0;
    std::fill(std::begin(gLevelAwards), std::end(gLevelAwards), false);
}

// An activity cut short by a teardown leaves its single-instance flag set,
// and a flag left over from the level before would refuse that activity for
// the rest of the game (a reinforcement run that never starts again leaves
// a level that never ends).
void clearLevelFlags()
{
    clearActivityFlags();
    gDiveActive = false;
    gDiveEnemy = nullptr;
    gGameOverPending = false;
}

// The camera over the group's tenth level sees past the end of its
// section: a plain section lies beyond it.
void buildCorridor(float* runningZ)
{
    // Goes from the tenth section down to the current one, so a level seventh in its group gets
    // sections 10, 9, 8 and 7. runningZ is shared by the calls and afterwards tells
    // placeCameraAndLight where the corridor has got to.
    for (int floor = 10; floor >= gLevelInGroup; --floor)
        buildCorridorSection(floor, runningZ);
    // A separate variable, so that the extra section leaves runningZ as the camera needs it.
    float beyondZ = -2 * gSectionLength;
    buildCorridorSection(SEGMENT_PLAIN_FLOOR, &beyondZ);
}

void placeCameraAndLight(float runningZ)
{
    gIntroCameraY = 150;
    // The camera stands one section length below the final runningZ, and gOuterZMax follows it at
    // a fixed 400.
    gIntroCameraZ = runningZ - gSectionLength;
    gOuterZMax = gIntroCameraZ + 400;
    gIntroCameraPitch = -65;
    gCameraXOffset = 0.5f * gCorridorWidth - 0.5f * gCameraXScale;
    gCameraNode->setPosition(0.5f * gCorridorWidth, gIntroCameraY, gIntroCameraZ);
    gCameraNode->setOrientation(Ogre::Quaternion(Ogre::Degree(gIntroCameraPitch), Ogre::Vector3::UNIT_X));
    // The light takes its x from the camera node, so the camera must have been placed before this.
    gMainLightNode->setPosition(gCameraNode->getPosition().x + 200, 500, runningZ - 1.5f * gSectionLength);
}

} // namespace

void buildLoadedLevel()
{
    // Subtracting one first keeps a tenth level in its own group: level 10 gives 9 / 10 + 1 = 1,
    // level 11 gives 10 / 10 + 1 = 2.
    gLevelGroup = (gLevel - 1) / 10 + 1;
    // Comes before the ship is placed and before any activity is started, since it resets the hero
    // and the activity pool too.
    resetPools();
    float runningZ = 0;
    // Counts 1 to 10 within the group: level 20 is in group 2 and gives 20 - 20 + 10 = 10, level
    // 21 is in group 3 and gives 1.
    gLevelInGroup = gLevel - 10 * gLevelGroup + 10;
    buildCorridor(&runningZ);
    gHero->placeAt(Ogre::Vector3(0.5f * gCorridorWidth, gPlayHeight, gHeroLineZ));
    if (!gMainLight->getVisible())
        gMainLight->setVisible(true);
    placeCameraAndLight(runningZ);
    updateFloorShadows();
    gHero->position[0] = 0.5f * gCorridorWidth;
    // The cells hold plain pointers, so they are emptied before the formation is placed; otherwise
    // they would still point at enemies of the level before.
    std::fill(std::begin(gFormationGrid), std::end(gFormationGrid), nullptr);
    buildReinforcementQueue(gLevel);
    // An ordinary level is filled by an activity over the coming frames, a boss level is defined
    // at once.
    if (!isBossLevel(gLevel))
        startActivity(ACT_PLACE_FORMATION, -1, 0);
    else
        defineLevel(gLevel);
    startActivity(ACT_LEVEL_INTRO, -1, 0);
}

int playableLevel(int storedLevel)
{
    return storedLevel >= 1 && storedLevel <= LEVEL_COUNT ? storedLevel : 1;
}

bool levelDataMissing(int level)
{
    // Levels 1 and 2 need no sequence here, as buildReinforcementQueue has their entries written
    // out.
    return level > 2 && !isBossLevel(level) && !enemySequenceOf(level);
}

void startLevel()
{
    // The outcome is reported through gResourceSetLoader->downloadFailed, which the caller clears
    // beforehand and reads afterwards. On failure the function returns with the world already
    // emptied and nothing built.
    startLevelValues();
    gLevel = playableLevel(gProfileStore->current.level);
    deactivateAll();
    clearLevelFlags();
    gResourceSetLoader->load();
    // Without its enemy data a level would never end; built anyway, it would
    // play its intro and music behind the connection-error notice.
    if (levelDataMissing(gLevel))
        gResourceSetLoader->downloadFailed = true;
    if (gResourceSetLoader->downloadFailed) {
        logNormal("Level " + toString(gLevel) + " is not built: its enemy data could not be had");
        return;
    }
    // Only now: the HUD's numbers would otherwise stand over the notice.
    updateHud();
    buildLoadedLevel();
}

void resetPools()
{
    gFlipDiveActive = false;
    gPaused = true;
    gActiveLightCount = 0;
    gLiveEnemyCount = 0;
    gScrollSpeed = 0.5f;

    gHero->reset();
    gShield->reset();
    for (int listId : {LIST_LIGHTS, LIST_BONUSES, LIST_PIECES, LIST_PARTICLES, LIST_EMITTERS})
        resetNonCollideablePool(listId);
    resetCollideablePool(LIST_POWERUPS);
    // Level 10 gives index 9 / 10 = 0 and level 11 gives 1; the clamp keeps the index inside the
    // array for any level number.
    gBosses[std::clamp((gLevel - 1) / 10, 0, BOSS_COUNT - 1)]->reset();
    // Kinds that are not ready are passed over. Kinds count from 1, hence the - 1 to reach the
    // first enemy list.
    for (int kind = 1; kind <= ENEMY_KIND_COUNT; ++kind)
        if (enemyKindReady(kind))
            resetCollideablePool(LIST_ENEMY1 + kind - 1);
    resetCollideablePool(LIST_LASERS);
    resetCollideablePool(LIST_MISSILES);
    resetNonCollideablePool(LIST_ACTIVITIES);
}

void deactivateAll()
{
    detachLevelNodes();
    if (gMainLight->getVisible())
        gMainLight->setVisible(false);
    destroySegments();
    destroyBarriers();
    // The head is read afresh in every round, because the node just handled goes home; the loop
    // ends when the active list is empty.
    while (CObjectNode* node = gActiveCollideables->head) {
        node->collideable()->deactivate();
        returnHome(node);
    }
    while (CObjectNode* node = gActiveNonCollideables->head) {
        node->nonCollideable()->deactivate();
        returnHome(node);
    }
}

void updateHud()
{
    if (!gScoreCaption)
        return; // no HUD without a window
    // Shows the stored value plus what was gained since the last save: 1200 stored and 300 gained
    // reads 1500.
    gScoreCaption->setText(toString(gProfileStore->current.score + gLevelScore));
    gLivesCaption->setText(toString(gProfileStore->current.lives + gLevelLivesDelta));
}

void clearHudCaptions()
{
    if (!gScoreCaption)
        return;
    gScoreCaption->setText("");
    gLivesCaption->setText("");
}

void enterConnectionErrorMenu()
{
    clearHudCaptions();
    int action = FADE_SHOW_INTRO;
    startActivity(ACT_FADE_IN, -1, 0, &action);
    gInGame = false;
    gInMenu = true;
    gResumePlay = false;
    gMenuMode = MENU_CONNECTION_ERROR;
    // The loader acts on the flags set above: it finds gInMenu, builds the menu for
    // MENU_CONNECTION_ERROR and goes on to the warm-up.
    gStateSwitch.switchTo(gLoaderListener);
}

void buildReinforcementQueue(int level)
{
    if (level == -1)
        level = gLevel;
    // Without this the entries left from the level before would stay in front of the new ones.
    gReinforcementSpawner->clear();
    if (level == 1) {
        gReinforcementSpawner->enqueue(1);
    } else if (level == 2) {
        for (int kind : LEVEL_TWO_QUEUE)
            gReinforcementSpawner->enqueue(kind);
    } else {
        // From level 3 on the queue gets the same 29 zero entries whatever the level; only
        // selectLevel below is told which level it is.
        for (int i = 0; i < PLACEHOLDER_ENTRIES; ++i)
            gReinforcementSpawner->enqueue(0);
    }
    gReinforcementSpawner->selectLevel(level);
}
