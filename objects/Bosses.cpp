#include "objects/Bosses.h"
#include "app/ActivityState.h"
#include "app/LevelState.h"
#include "app/PlayField.h"
#include "app/World.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdlib>

namespace {

bool gBossShotSoundToggle = false;

struct BossBody {
    float width;
    const char* mesh;
    const char* material;
    float marginX, marginZ; // added to the half extents of the collision box
    int laserKind;
};

// By boss number 1 to 5.
const BossBody BODIES[5] = {
    {250, "boss1.mesh", "boss1", -10, -20, LASER_YELLOW},
    {300, "boss2.mesh", "boss2_1", -10, -20, LASER_YELLOW},
    {165, "boss3.mesh", "boss3", 15, 10, LASER_YELLOW},
    {200, "boss4.mesh", "boss4", -10, -10, LASER_AIMED_RED},
    {80, "head.mesh", "boss5", 45, 40, LASER_YELLOW},
};

bool randomBit() { return (std::rand() & 1) != 0; }

} // namespace

CTheBossBase::CTheBossBase(int bossNumber, int bossKind)
    : number(bossNumber)
{
    category = CATEGORY_ENEMY;
    kind = bossKind;
    laserKind = BODIES[bossNumber - 1].laserKind;
}

void CTheBossBase::resetCommon()
{
    windowLeft = false;
    backOffTimer = float((std::rand() % 5 + 3) * 60);
    narrowAim = randomBit();
    entrySide = std::rand() % 2 + 1;
    entrySeconds = 4;
    gBossShotSoundToggle = randomBit();
    rightOfCamera = randomBit();

    smoking = false;
    for (int gun = 0; gun < 6; ++gun) {
        volleyShots[gun] = 0;
        gunEnabled[gun] = true;
    }
    stagesPassed = 0;
    smokeIndex = 0;

    smokeOffsetsX[0] = float(std::rand() % 20 + 10);
    smokeOffsetsX[1] = float(10 - std::rand() % 20);
    smokeOffsetsX[2] = 0;
    smokeOffsetsZ[0] = float(5 - std::rand() % 10);
    smokeOffsetsZ[1] = float(-5 - std::rand() % 10);
    smokeOffsetsZ[2] = float(std::rand() % 10 + 5);

    for (int gun = 0; gun < 6; ++gun)
        gunDelays[gun] = gunTimers[gun] = float((std::rand() % 3) * 60);
    for (int tube = 0; tube < 3; ++tube)
        tubeDelays[tube] = tubeTimers[tube] = float((std::rand() % 3 + tube) * 60);

    advancePhase = false;
    advanceNear = true;
    speedXMax = 2.0f;
    accelX = 0.1f;
    accelZ = 0.1f;
    nearCamera = false;
    speedZMax = 2.0f;
    advanceAccel = 0.1f;
    advanceSpeedMax = 5.0f;

    if (!node)
        node = gSceneManager->createSceneNode();
    if (entity) {
        entity->detachFromParent();
        gSceneManager->destroyEntity(entity);
        entity = nullptr;
    }
    onReset();
}

void CTheBossBase::buildBody()
{
    const BossBody& body = BODIES[number - 1];
    entity = gSceneManager->createEntity(body.mesh);
    entity->setMaterialName(body.material);
    node->attachObject(entity);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    scale = body.width / extent.x;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = extent[axis] * scale;
    halfSize[0] = size[0] / 2 + body.marginX;
    halfSize[1] = size[1] / 2;
    halfSize[2] = size[2] / 2 + body.marginZ;
    narrowAim = false;
}

void CTheBossBase::reset()
{
    resetCommon();
    buildBody();
}

// The modes, weapons and damage stages come with the bosses' combat
// behaviour.
void CTheBossBase::update() {}

void CTheBossBase::deactivate()
{
    if (node && node->getParent() == gRootNode)
        gRootNode->removeChild(node);
    onDeactivate();
}

void CTheBossBase::setLimits()
{
    xMin = gFieldXMin + halfSize[0];
    xMax = gFieldXMax - halfSize[0];
    launching = false;
    beamOn = false;
    phaseTimer = float((std::rand() % 7 + 3) * 60);
    shakeDone = false;
    onActivate();
}

void CTheBossBase::setMode(int newMode)
{
    mode = newMode;
    speedZ = speedX = 0;
    extrasCalled = turnDone = false;
    state = STATE_DIVING;
}

void CTheBossBase::activate()
{
    setLimits();
    stagesPassed = 0;
    smoking = dead = hit = false;
    wallClamp = true;
    for (int gun = 0; gun < gunCount; ++gun)
        gunTimers[gun] = gunDelays[gun];
    energy = 8000;
    driftSpeed = speedZ = speedX = 0;

    float hoverDepth = 2 * (10 - gLevelInGroup) * gSectionLength;
    float x, y, z;
    if (kind == 5) {
        x = gCorridorWidth / 2 - 200;
        y = size[1] - size[1] / 3;
        setMode(BOSS_MODE_WALK_IN);
        z = gLevelAdvancing ? size[2] / 2 + gScrollTargetZ - 300 : size[2] / 2 + gCameraPos.z - 100;
    } else {
        x = gCorridorWidth / 2;
        y = gPlayHeight + 300;
        entrySide = std::rand() % 2 + 1;
        state = STATE_FLYING_IN;
        halfwayPlayed = false;
        z = gLevelAdvancing ? gScrollTargetZ - 600 : gFieldZMin - 300;
    }

    progress = 0;
    pathZ0 = z;
    pathDZ = hoverDepth + 300 - z;
    pathY0 = y;
    pathDY = gPlayHeight - y;
    extrasCalled = turnDone = false;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    node->setPosition(x, y, z);

    turretAngle = 180;
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y));
    baseOrientation = node->getOrientation();
    roll = 0;
    node->setOrientation(baseOrientation);
    if (!node->getParent())
        gRootNode->addChild(node);
}
