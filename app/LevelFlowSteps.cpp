#include "app/LevelFlowSteps.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "audio/SoundTables.h"

#include <OgreSceneNode.h>

bool gGameOverPending = false;

namespace {

constexpr float INTRO_TICKS = 240;
constexpr float INTRO_RISE = 700;
constexpr float INTRO_ADVANCE = -350;
constexpr float INTRO_TURN = -25; // degrees, from 65 to 90 down
constexpr float GAME_OVER_DELAY = 120;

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

void beginPlay()
{
    armUnlessHeld(AWARD_QUICK_LEVEL);
    armUnlessHeld(AWARD_ALL_POWERUPS);
    if (gLevel % 10 == 0)
        armUnlessHeld(AWARD_QUICK_BOSS);
    setFieldBoundsAround(gCameraPos.z);
    if (gHeroNode->currentListId == LIST_HERO)
        gActiveCollideables->moveIn(gHeroNode);
    nextMusicTrack(true);
    if (gLevel % 10 == 0 && gLevel != FINAL_LEVEL) {
        int boss = (gLevel + 1) / 10 - 1;
        gBosses[boss]->activate();
        gActiveCollideables->moveIn(gBossNodes[boss]);
    }
    if (gLevel >= FINAL_LEVEL)
        finishGame();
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
    CObjectNode* node = gObjectLists[LIST_ENEMY1 + entry.kind - 1]->takeNext();
    if (!node)
        return;
    static_cast<CTheEnemyBase*>(node->collideable())->activate(entry.row, entry.column, true, false);
    gActiveCollideables->moveIn(node);
}

} // namespace

float easeInOut(float u, float c)
{
    if (u < 1)
        return c / 2 * u * u;
    return -c / 2 * ((u - 1) * (u - 3) - 1);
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
    playEffect(50);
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

void finishGame()
{
    if (gGameOverPending)
        return;
    gGameOverPending = true;
    gLevelOver = true;
    gHero->state = 0;
    gHero->fireHeld = false;
    startActivity(ACT_GAME_OVER, -1, GAME_OVER_DELAY);
}
