#include "objects/Enemies.h"
#include "app/ActivityState.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/PlayField.h"
#include "app/World.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>

bool gDiveActive = false;
CTheEnemyBase* gDiveEnemy = nullptr;
bool gFlipDiveActive = false;
bool gEnemySoundToggle = false;

namespace {

constexpr float ENEMY_WIDTH = 50;

struct EnemyBody {
    const char* mesh;
    const char* material;
    int laserKind;
};

// By kind 1 to 9.
const EnemyBody BODIES[9] = {
    {"enemy1.mesh", "enemy1", LASER_YELLOW},
    {"enemy1.mesh", "enemy2", LASER_BLUE},
    {"enemy1.mesh", "enemy3", LASER_RED},
    {"enemy1.mesh", "enemy4", LASER_AIMED_GREEN},
    {"enemy1.mesh", "enemy5_1", LASER_ENEMY_BEAM},
    {"enemy1.mesh", "enemy6", LASER_ORANGE},
    {"enemy7.mesh", "enemy7", LASER_YELLOW},
    {"enemy8.mesh", "enemy8", LASER_YELLOW},
    {"enemy9.mesh", "enemy9", LASER_AIMED_GREEN},
};

bool randomBit() { return (std::rand() & 1) != 0; }

} // namespace

CTheEnemyBase::CTheEnemyBase(int enemyKind)
{
    category = CATEGORY_ENEMY;
    kind = enemyKind;
    laserKind = BODIES[enemyKind - 1].laserKind;
    depthSpeedMax = float(std::rand() % 4 + 1);
    tumbles = randomBit();
    extraTurnX = float(std::rand() % 450 + 250);
    extraEntryHeight = float(std::rand() % 300 + 500);
    voice = std::rand() % 7;
    entersFromRight = std::rand() % 2;
    if (enemyKind == 9)
        gunOffset = 7;
}

void CTheEnemyBase::resetCommon()
{
    narrowSights = randomBit();
    passes = std::rand() % 5 + 1;
    flyInTurn = std::rand() % 3;
    flyInSeconds = std::rand() % 20 / 10 + 1;
    gEnemySoundToggle = randomBit();
    spinNegative = randomBit();

    smoking = false;
    fallDrift = 0;
    volleyCount = 0;
    shotTimer = 0;
    sideSpeedMax = 8;
    sideAccel = 0.4f;
    depthSpeedMaxFast = 8;
    depthAccelFast = 0.4f;

    for (int channel = 0; channel < 3; ++channel)
        wobblePeriod[channel] = gTicksPerSecond + float(std::rand() % int(3 * gTicksPerSecond));
    wobblePeriod[3] = wobblePeriod[0];
    for (float& offset : wobbleOffset)
        offset = 0;
    // The direction flags are x, z, y and roll; z keeps its value.
    wobbleNegative[0] = randomBit();
    wobbleNegative[2] = randomBit();
    wobbleNegative[3] = randomBit();

    if (!node)
        node = gSceneManager->createSceneNode();
    if (entity) {
        entity->detachFromParent();
        gSceneManager->destroyEntity(entity);
        entity = nullptr;
    }
    onReset();
}

void CTheEnemyBase::buildBody()
{
    const EnemyBody& body = BODIES[kind - 1];
    gunOffset = kind == 9 ? 7 : 18;
    entity = gSceneManager->createEntity(body.mesh);
    entity->setMaterialName(body.material);
    node->attachObject(entity);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    scale = ENEMY_WIDTH / extent.x;
    for (int axis = 0; axis < 3; ++axis) {
        size[axis] = extent[axis] * scale;
        halfSize[axis] = size[axis] / 2;
    }
    node->setScale(scale, scale, scale);
}

void CTheEnemyBase::reset()
{
    resetCommon();
    buildBody();
}

// Formation flight, dives, weapons and damage come with the enemies'
// combat behaviour.
void CTheEnemyBase::update() {}

void CTheEnemyBase::deactivate()
{
    if (node && node->getParent() == gRootNode)
        gRootNode->removeChild(node);
    onDeactivate();
}

void CTheEnemyBase::prepareActivation()
{
    minX = gFieldXMin + halfSize[0];
    maxX = gFieldXMax - halfSize[0];
    dropKind = -1;
    launching = false;
    beamFiring = false;
    reinforcementCalled = true;
    beforeFirstFlip = true;
}

float CTheEnemyBase::cellDepth() const
{
    int slot = 10 - (gLevelAdvancing ? gNextLevelInGroup : gLevelInGroup);
    return slot * gSectionLength * 2 + 130 + row * 80;
}

void CTheEnemyBase::activate(int cellRow, int cellColumn, bool isPlaced, bool flyIn)
{
    prepareActivation();
    gLiveEnemyCount += 1;
    gSpawnedEnemyCount += 1;

    smoking = dead = hit = false;
    bouncesOffWalls = true;
    wobbleRestart = true;
    wobbleSettling = false;
    for (float& offset : wobbleOffset)
        offset = 0;

    if (isPlaced)
        shotTimer = gLevelAdvancing ? 50 * gTicksPerSecond : 9 * gTicksPerSecond;
    else
        shotTimer = std::min(shotTimer, gShotDelayBound);
    placed = isPlaced;
    if (kind == 5)
        shotTimer = 2 * gShotDelayBound;

    energy = 50;
    fallSpeed = fallDrift = depthSpeed = sideSpeed = 0;

    // Every gDropStride-th enemy carries a power-up, up to gDropMax a level.
    if (gDropStride > 0 && gPowerupsDropped < gDropMax && gSpawnedEnemyCount % gDropStride == 0) {
        dropKind = gDropList[gDropCursor];
        if (gDropCursor == gDropWrap)
            gDropCursor = 0;
        gDropCursor += 1;
        gPowerupsDropped += 1;
    }

    extra = false;
    row = cellRow;
    column = cellColumn;
    float cellX = column * 80.0f + 40;
    float cellZ = cellDepth();
    if (flyIn) {
        state = STATE_FLYING_IN;
        float startY = gPlayHeight + 500;
        float startZ = gLevelAdvancing ? gScrollTargetZ - 500 : gFieldZMin - 200;
        phaseTime = 0;
        flyInStartZ = startZ;
        flyInDepth = cellZ - startZ;
        flyInStartY = startY;
        flyInDrop = -500;
        anchor[0] = position[0] = cellX;
        anchor[1] = position[1] = startY;
        anchor[2] = position[2] = startZ;
    } else {
        state = STATE_IN_FORMATION;
        anchor[0] = position[0] = cellX;
        anchor[1] = position[1] = gPlayHeight;
        anchor[2] = position[2] = cellZ;
    }

    node->setPosition(position[0], position[1], position[2]);
    // Enemies face the ship; kind 9's body faces away, its turret turns.
    float turn = kind == 9 ? 0 : 180;
    yaw = aimYaw = aimYawTarget = turn;
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(turn), Ogre::Vector3::UNIT_Y));
    baseOrientation = node->getOrientation();
    pitch = bank = 0;
    node->setOrientation(baseOrientation * Ogre::Quaternion(Ogre::Degree(0), Ogre::Vector3::UNIT_Z));

    if (!node->getParent())
        gRootNode->addChild(node);
    gFormationGrid[row * FORMATION_COLUMNS + column] = this;
    onActivate();
}
