#include "app/LevelFlowSteps.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/PoolStart.h"
#include "app/StateFlags.h"
#include "app/TextConversion.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "hud/Layer.h"
#include "hud/LayerContainer.h"
#include "hud/Rectangle.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "online/HiscoreSubmission.h"
#include "resources/ProfileStore.h"

#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OgreBillboard.h>
#include <OgreLogManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

bool gGameOverPending = false;
bool gHiscoreOwed = false;

namespace {

constexpr float INTRO_TICKS = 240;
constexpr float INTRO_RISE = 700;
constexpr float INTRO_ADVANCE = -350;
constexpr float INTRO_TURN = -25; // degrees, from 65 to 90 down
constexpr float GAME_OVER_PAUSE = 120;
constexpr float INDICATOR_FADE = 0.05f; // alpha per tick
constexpr float INDICATOR_SPIN = 20;    // degrees per tick
constexpr float PLANE_FADE = 0.05f;
constexpr float EXIT_ROLL_TICKS = 180;
constexpr float EXIT_CENTRING_TICKS = 240;
constexpr float EXIT_LEG_TICKS = 120;
constexpr float EXIT_DASH_TICKS = 60;
constexpr float EXIT_FLIGHT_TICKS = 2 * EXIT_LEG_TICKS + EXIT_DASH_TICKS;
constexpr float NEXT_LEVEL_FADE_DELAY = 240;
constexpr int COMMITTED_AWARDS = 10; // awards 0 to 9 can be granted

// A level's begin is said in the log: the tests of the real game wait on
// that line, as a loaded machine slows play down.
void logNormal(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

void setCameraPose(float y, float z, float pitch)
{
    gCameraNode->setPosition(gCameraNode->getPosition().x, y, z);
    gCameraNode->setOrientation(Ogre::Quaternion(Ogre::Degree(pitch), Ogre::Vector3::UNIT_X));
}

void armUnlessHeld(int award)
{
    if (!awardHeld(award))
        armAchievement(award);
}

void armLevelAwards()
{
    armUnlessHeld(AWARD_QUICK_LEVEL);
    armUnlessHeld(AWARD_ALL_POWERUPS);
    if (isBossLevel(gLevel))
        armUnlessHeld(AWARD_QUICK_BOSS);
}

// The boss of a tenth level comes in from beyond the far edge (boss 5
// walks in on the field).
void bringInBoss()
{
    if (!isBossLevel(gLevel))
        return;
    int boss = (gLevel + 1) / 10 - 1;
    gBosses[boss]->activate();
    gActiveCollideables->moveIn(gBossNodes[boss]);
}

void beginPlay()
{
    armLevelAwards();
    setFieldBoundsAround(gCameraPos.z);
    if (gHeroNode->currentListId == LIST_HERO)
        gActiveCollideables->moveIn(gHeroNode);
    nextMusicTrack(true);
    bringInBoss();
    logNormal("Level " + toString(gLevel) + " begins");
}

void placeCameraDepth(float z)
{
    gCameraPos.z = z;
    gCameraNode->setPosition(gCameraPos);
}

// A level that came without its enemy data has nothing that could end it,
// and ending it at once would pay its awards for nothing: like a level
// build without its data, it gives way to the connection-error notice,
// with nothing of the level left running or sounding behind it.
void leaveForConnectionError()
{
    logNormal("Level " + toString(gLevel) + " came without its enemy data");
    leaveGameForMenu(MENU_CONNECTION_ERROR);
    endAchievementDisplay();
    deactivateAll();
    enterConnectionErrorMenu();
}

// The next level's formation may have been shot down while the camera was
// still scrolling, its end held back until now. Queued entries come in
// only for a fallen enemy or a running reinforcement activity.
void endLevelIfAlreadyCleared()
{
    if (levelDataMissing(gLevel)) {
        leaveForConnectionError();
        return;
    }
    bool placing = gFormationCursor < int(gFormation.size());
    if (isBossLevel(gLevel) || placing || gLiveEnemyCount > 0 || gReinforceRunning)
        return;
    startAwardSweep();
    startLevelEnd();
}

void arriveAtNextLevel(CActivity& activity)
{
    // The camera's depth must be the scroll target before the streak
    // awards look at it.
    placeCameraDepth(gScrollTargetZ);
    gLevel += 1;
    gLevelInGroup += 1;
    // The ship's line moves on with the camera: a lost life flies the ship
    // back to where it now plays.
    gHeroLineZ -= 2 * gSectionLength;
    awardAchievement(AWARD_POINTS_HARVEST);
    awardAchievement(AWARD_STREAK_3);
    awardAchievement(AWARD_STREAK_10);
    // The new level starts here: it can be flawless whatever the last one
    // cost.
    gHero->unharmed = true;
    startActivity(ACT_AWARD_DISPLAY, -1, 60);
    setFieldBoundsAround(gScrollTargetZ);
    armLevelAwards();
    startActivity(ACT_SAVING_INDICATOR, -1, 0);
    nextMusicTrack(true);
    bringInBoss();
    gLevelAdvancing = false;
    activity.finished = true;
    endLevelIfAlreadyCleared();
}

void setPlaneAlpha(float alpha)
{
    setUnitAlpha(gCompletionPlaneUnit, alpha);
}

// Beating the last boss wins the game, which then ends as a lost one does
// (hiscore, a new game in the profile, the hiscore page, the title), without
// the "GAME OVER" picture and when the next level's build would have begun.
// The new game is written at once: neither a quit nor a kill during the exit
// flight hands the finished game back. A last life lost while the wreck fell
// has begun the ending already.
void winGame()
{
    if (gGameOverPending)
        return;
    const bool won = true;
    startActivity(ACT_GAME_OVER, -1, EXIT_FLIGHT_TICKS + NEXT_LEVEL_FADE_DELAY, &won);
}

// The first frame of the completion: the ship leaves play for its scripted
// exit and the "area completed" plane appears over the field.
void beginExit(CActivity& activity)
{
    if (gLevel == LEVEL_COUNT) {
        winGame();
    } else {
        gLevel += 1;
        startActivity(ACT_SAVING_INDICATOR, -1, 0);
    }
    returnHome(gHeroNode);
    gHero->state = STEER_NONE;
    Ogre::SceneNode* ship = gHero->node;
    activity.origin = ship->getPosition();
    activity.delta.x = gCorridorWidth / 2 - activity.origin.x;
    activity.delta.z = (gCameraPos.z - 200) - activity.origin.z;
    activity.delta.y = 7 * gPlayHeight - activity.origin.y;
    activity.clock = activity.clock2 = activity.clock3 = 0;
    playEffect(EFFECT_AREA_COMPLETED);
    gCompletionPlaneNode->setPosition(gCorridorWidth / 2, 1, gCameraPos.z);
    if (!gCompletionPlaneNode->getParent())
        gRootNode->addChild(gCompletionPlaneNode);
    activity.phase[0] = true;
}

// One full roll in three seconds while the ship glides to the centre.
void rollAndCentre(CActivity& activity)
{
    Ogre::SceneNode* ship = gHero->node;
    activity.clock = std::min(activity.clock, EXIT_CENTRING_TICKS);
    float roll = easeInOut(std::min(activity.clock, EXIT_ROLL_TICKS) / (EXIT_ROLL_TICKS / 2), 360);
    ship->setOrientation(Ogre::Quaternion(Ogre::Degree(roll), Ogre::Vector3::UNIT_X));
    Ogre::Vector3 at = ship->getPosition();
    at.x = activity.origin.x + easeInOut(activity.clock / (EXIT_CENTRING_TICKS / 2), activity.delta.x);
    ship->setPosition(at);
    storePoint(gHero->position, at);
    activity.clock += gSpeedFactor;
}

// Height and depth eased from the leg's origin by its distances.
void flyLeg(const CActivity& activity, float u)
{
    Ogre::SceneNode* ship = gHero->node;
    Ogre::Vector3 at = ship->getPosition();
    at.y = activity.origin.y + easeInOut(u, activity.delta.y);
    at.z = activity.origin.z + easeInOut(u, activity.delta.z);
    ship->setPosition(at);
}

// Climb and pull forward.
void exitLegOne(CActivity& activity)
{
    flyLeg(activity, activity.clock2 / (EXIT_LEG_TICKS / 2));
    if (activity.clock2 >= EXIT_LEG_TICKS) {
        Ogre::SceneNode* ship = gHero->node;
        Ogre::Vector3 end = ship->getPosition();
        end.y = activity.origin.y + activity.delta.y;
        end.z = activity.origin.z + activity.delta.z;
        ship->setPosition(end);
        activity.origin.y = end.y;
        activity.origin.z = end.z;
        activity.delta.z = (gCameraPos.z + 290) - end.z;
        activity.delta.y = gPlayHeight - end.y;
        activity.clock3 = 0;
        activity.phase[2] = true;
    }
    activity.clock2 += gSpeedFactor;
}

// Drop back to the play height and swoop back past the camera.
void exitLegTwo(CActivity& activity)
{
    flyLeg(activity, activity.clock3 / (EXIT_LEG_TICKS / 2));
    if (activity.clock3 >= EXIT_LEG_TICKS) {
        playEffect(EFFECT_HERO_ENGINE_PASS);
        activity.origin.z = gHero->node->getPosition().z;
        activity.delta.z = (gCameraPos.z - 800) - activity.origin.z;
        activity.clock2 = 0;
        activity.phase[3] = true;
    }
    activity.clock3 += gSpeedFactor;
}

// Dash away while the plane fades out; then the screen fades to the build
// of the next level, unless the game has ended.
void exitLegThree(CActivity& activity)
{
    activity.alpha = std::max(0.0f, activity.alpha - PLANE_FADE * gSpeedFactor);
    setPlaneAlpha(activity.alpha);
    Ogre::SceneNode* ship = gHero->node;
    Ogre::Vector3 at = ship->getPosition();
    at.z = activity.origin.z + easeInOut(activity.clock2 / (EXIT_DASH_TICKS / 2), activity.delta.z);
    ship->setPosition(at);
    if (activity.clock2 >= EXIT_DASH_TICKS) {
        if (gLevel != LEVEL_COUNT) {
            int action = FADE_NEXT_LEVEL;
            startActivity(ACT_FADE_OUT, -1, NEXT_LEVEL_FADE_DELAY, &action);
        }
        activity.finished = true;
    }
    activity.clock2 += gSpeedFactor;
}

void showGameOverPicture()
{
    if (!gHudScreen)
        return; // no HUD without a window
    gOverlayLayer = gHudScreen->createLayer(0);
    Hud::Rectangle* picture = gOverlayLayer->createRectangle(0, 0, 512, 450);
    picture->setBackgroundImage("gameover");
    placeGameOverPicture();
}

// The finished game's awards and score go into the profile record, whose
// guard must confirm them before the hiscore table is sent the list.
void commitFinalResults()
{
    CProfileRecord& record = gProfileStore->current;
    for (int award = 0; award < COMMITTED_AWARDS; ++award) {
        if (gLevelAwards[award]) {
            record.awards[award] = 1;
            gLevelAwards[award] = false;
        }
    }
    record.score += gLevelScore;
    gLevelScore = 0;
    gProfileStore->renewGuard();
}

void endGame(CActivity& activity)
{
    commitFinalResults();
    gLastPlayerName = recordName(gProfileStore->current.name);
    gLastScore = gProfileStore->current.score;
    gHiscoreOwed = false;
    submitHiscore();
    // The lives given since the last save are not committed: the reset
    // replaces them. The file holds the new game since the last life went;
    // saving again brings the working record in line with it.
    gProfileStore->resetCurrent(true);
    gProfileStore->save(gProfileStore->activeIndex);
    openHiscorePage(gLastPlayerName, gLastScore);
    int action = FADE_GAME_OVER;
    startActivity(ACT_FADE_OUT, -1, 0, &action);
    activity.finished = true;
}

void setIndicatorAlpha(float alpha)
{
    const Ogre::ColourValue colour(1, 1, 1, alpha);
    gSavingBillboard->setColour(colour);
    gFloppyBillboard->setColour(colour);
}

// Formation cells are filled from level 3 on only when the download
// supplied the sequence of the level being placed (the next one during an
// in-place advance).
bool formationWanted()
{
    int level = levelBeingFilled();
    return level <= 2 || enemySequenceOf(level);
}

void placeEntry(const CFormationEntry& entry)
{
    if (!enemyKindReady(entry.kind))
        return;
    startFromPool<CTheEnemyBase>(LIST_ENEMY1 + entry.kind - 1, [&](CTheEnemyBase* enemy) {
        enemy->activate(entry.row, entry.column, true, false);
    });
}

} // namespace

float easeInOut(float u, float c)
{
    if (u < 1)
        return c / 2 * u * u;
    return -c / 2 * ((u - 1) * (u - 3) - 1);
}

float arrive(float d, float c)
{
    return c * d * (2 - d);
}

void setUpPlaceFormation(CActivity&, const int* level)
{
    if (level) {
        defineLevel(*level);
        buildReinforcementQueue(*level);
        gNextLevel = *level;
        gNextLevelInGroup = gLevelInGroup + 1;
    } else {
        defineLevel(-1);
    }
    gFormationCursor = 0;
}

void setUpLevelIntro(CActivity& activity)
{
    playEffect(EFFECT_LIFT_CAMERA);
    activity.clock = 0;
}

void stepLevelIntro(CActivity& activity)
{
    float u = activity.clock / (INTRO_TICKS / 2);
    setCameraPose(gIntroCameraY + easeInOut(u, INTRO_RISE), gIntroCameraZ + easeInOut(u, INTRO_ADVANCE),
                  gIntroCameraPitch + easeInOut(u, INTRO_TURN));
    activity.clock += gSpeedFactor;
    if (activity.clock <= INTRO_TICKS)
        return;
    setCameraPose(gIntroCameraY + INTRO_RISE, gIntroCameraZ + INTRO_ADVANCE, -90);
    gCameraPos.y = gIntroCameraY + INTRO_RISE;
    gCameraPos.z = gIntroCameraZ + INTRO_ADVANCE;
    beginPlay();
    activity.finished = true;
}

void stepPlaceFormation(CActivity& activity)
{
    if (gFormation.empty()) {
        activity.finished = true;
        return;
    }
    if (gFormationCursor >= 0 && gFormationCursor < int(gFormation.size()) && formationWanted())
        placeEntry(gFormation[gFormationCursor]);
    gFormationCursor += 1;
    if (gFormationCursor >= int(gFormation.size()))
        activity.finished = true;
}

void stepAdvance(CActivity& activity)
{
    const Ogre::Vector3& camera = gCameraNode->getPosition();
    gCameraPos.x = camera.x;
    gCameraPos.y = camera.y;
    if (gCameraPos.z > gScrollTargetZ) {
        float step = gScrollSpeed * gSpeedFactor;
        placeCameraDepth(gCameraPos.z - step);
        Ogre::Vector3 light = gMainLightNode->getPosition();
        gMainLightNode->setPosition(light.x, light.y, light.z - step);
        setFieldBoundsAround(gCameraPos.z);
        return;
    }
    arriveAtNextLevel(activity);
}

void stepLevelComplete(CActivity& activity)
{
    if (!activity.phase[0]) {
        beginExit(activity);
    } else if (!activity.phase[1]) {
        activity.alpha = std::min(1.0f, activity.alpha + PLANE_FADE * gSpeedFactor);
        setPlaneAlpha(activity.alpha);
        if (activity.alpha >= 1)
            activity.phase[1] = true;
    }
    rollAndCentre(activity);
    if (!activity.phase[2])
        exitLegOne(activity);
    else if (!activity.phase[3])
        exitLegTwo(activity);
    else
        exitLegThree(activity);
}

void setUpGameOver(CActivity& activity, const bool* won)
{
    // The game is over from here on: no in-game menu may cut its end
    // (hiscore, profile reset) short.
    gGameOverPending = true;
    gHiscoreOwed = true;
    if (gKeyboard)
        gKeyboard->setEventCallback(nullptr);
    if (gJoystick)
        gJoystick->setEventCallback(nullptr);
    // A won game has no "GAME OVER" to show nor a pause to hold it.
    bool finale = won && *won;
    activity.phase[0] = finale;
    activity.countdown = finale ? 0 : GAME_OVER_PAUSE;
    // The new game is written now, not after the pause: a window closed, a
    // crash or a kill while "GAME OVER" shows must not hand the finished
    // game back on the next start. The working record keeps the finished
    // game for the HUD and the hiscore.
    gProfileStore->saveNewGame(gProfileStore->activeIndex);
}

void stepGameOver(CActivity& activity)
{
    if (!activity.phase[0]) {
        showGameOverPicture();
        activity.phase[0] = true;
    } else if (activity.countdown > 0) {
        activity.countdown -= gSpeedFactor;
    } else {
        endGame(activity);
    }
}

void submitOwedHiscore()
{
    if (!gHiscoreOwed)
        return;
    gHiscoreOwed = false;
    commitFinalResults();
    submitHiscore();
}

void hideGameOverPicture()
{
    if (!gOverlayLayer)
        return;
    gHudScreen->destroyLayer(gOverlayLayer);
    gOverlayLayer = nullptr;
}

// Centred across the window, its top 50 pixels above the middle.
void placeGameOverPicture()
{
    if (gOverlayLayer)
        gOverlayLayer->rectangles.front()->setPosition(gHalfWidth - 256, gHalfHeight - 50);
}

void stepSavingIndicator(CActivity& activity)
{
    if (gSaveFinished) {
        gSavingAlpha -= INDICATOR_FADE * gSpeedFactor;
        if (gSavingAlpha <= 0) {
            gSavingAlpha = 0;
            setIndicatorAlpha(0);
            gSavingIndicatorRunning = false;
            activity.finished = true;
            return;
        }
        setIndicatorAlpha(gSavingAlpha);
    }
    if (activity.phase[0]) {
        gSavingAlpha += INDICATOR_FADE * gSpeedFactor;
        if (gSavingAlpha >= 1) {
            gSavingAlpha = 1;
            activity.phase[0] = false;
        }
        setIndicatorAlpha(gSavingAlpha);
    }
    gSavingBillboard->setRotation(Ogre::Degree(activity.value));
    activity.value -= INDICATOR_SPIN * gSpeedFactor;
    gSavingNode->setPosition(gCameraPos.x + 380, 120, gCameraPos.z + 275);
}

void endPlayerControl()
{
    gLevelOver = true;
    gHero->state = STEER_NONE;
    gHero->fireHeld = false;
}
