/*
 * Builds the five bosses and moves their own parts on top of CTheBossBase. Each update reads the
 * position, runs the common step, moves the boss's parts and only then writes the position back.
 * Bosses 1, 2 and 3 alternate between a laser phase and a missile or charge phase: the new mode
 * starts once the tubes or pods are fully out, and the laser mode returns as soon as they begin to
 * close. Boss 4 turns a turret toward the ship, and boss 5 walks and then screams. Scene nodes are
 * kept from one reset to the next, while the part entities are destroyed in onReset and built
 * again in reset.
 */
#include "objects/BossKinds.h"
#include "objects/Aim.h"
#include "objects/Animation.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/ObjectPools.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/EnemyKinds.h"
#include "objects/Hero.h"
#include "objects/SceneParts.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float POD_SWING_TICKS = 60;
constexpr float ROBOT_DROP_TICKS = 420;
constexpr float TURRET_STEP = 5;          // degrees per tick
constexpr float TURRET_AIM_TICKS = 12;    // a fifth of a second between two aims
constexpr float SCREAM_UPDATES = 300;

const char* const POD_MATERIALS[3] = {"boss2_1", "boss2_2", "boss2_3"};

// Keeps a node made by an earlier reset, so that repeated resets do not pile up children under the
// body.
Ogre::SceneNode* childOf(Ogre::SceneNode* parent, Ogre::SceneNode* existing)
{
    return existing ? existing : parent->createChildSceneNode();
}

// Each pair is an x and a z offset from the boss. The list must fit gunOffsets; a shorter list
// leaves old entries past gunCount, where fireGuns does not look.
void setGuns(CTheBossBase& boss, std::initializer_list<std::pair<float, float>> guns)
{
    boss.gunCount = 0;
    for (const auto& gun : guns) {
        boss.gunOffsets[boss.gunCount][0] = gun.first;
        boss.gunOffsets[boss.gunCount][1] = gun.second;
        ++boss.gunCount;
    }
}

// Mirrors the two beam halves about the boss at one common depth, which keepBeamOnBoss relies on
// when it places both halves by the first one's z. With x 115 and z 70 they sit at -115 and 115,
// both at 70.
void setBeam(CTheBossBase& boss, float x, float z)
{
    boss.beamOffsets[0][0] = -x;
    boss.beamOffsets[1][0] = x;
    boss.beamOffsets[0][1] = boss.beamOffsets[1][1] = z;
}

// In the missile mode the guns wait 3 s after every launch.
void missileThenGuns(CTheBossBase& boss, float& laserPause)
{
    if (boss.mode != BOSS_MODE_MISSILE) {
        boss.fireGuns();
        return;
    }
    // A launch during a running pause sets it back to the full 3 s.
    if (boss.fireMissiles())
        laserPause = 3 * gTicksPerSecond;
    // The pause counts down only in calls made in the missile mode, and the tick of the launch
    // already takes off its first step.
    if (laserPause <= 0)
        boss.fireGuns();
    else
        laserPause -= gSpeedFactor;
}

void turnAboutZ(Ogre::SceneNode* node, float degrees)
{
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(degrees), Ogre::Vector3::UNIT_Z));
}

void showPods(Ogre::Entity* left, Ogre::Entity* right, const std::string& material)
{
    for (Ogre::Entity* pod : {left, right})
        if (pod)
            pod->setMaterialName(material);
}

// The pods' ease from 0 to 180 degrees over the swing.
float podSwing(float progress)
{
    // Speeds up over the first half and slows down over the second. With 60 ticks, progress 15
    // gives t = 0.5 and 22.5 degrees, 30 gives 90, 45 gives u = 0.5 and 157.5, and 60 gives 180.
    float t = progress / (POD_SWING_TICKS / 2);
    if (t < 1)
        return 90 * t * t;
    float u = t - 1;
    return 90 + 90 * (2 * u - u * u);
}

} // namespace

// ------------------------------------------------------------------ boss 1

CTheBoss1::CTheBoss1() { laserKind = LASER_YELLOW; }

void CTheBoss1::onReset()
{
    tubePivot = childOf(node, tubePivot);
    tubeNode = childOf(tubePivot, tubeNode);
    destroyEntity(tubeEntity);
    entrySeconds = 4;
    modeTimer = float((std::rand() % 10 + 10) * 60);
}

// The tubes hang from the pivot by their front edge, so that they swing
// about it.
void CTheBoss1::reset()
{
    resetCommon();
    buildBody(250, "boss1.mesh", "boss1", -10, -20);
    setGuns(*this, {{-91, 0}, {91, 0}, {-37, 0}, {37, 0}});
    tubeCount = 2;
    // The tubes share their x with guns 0 and 1, the outer pair that cycleTubes switches off while
    // the tubes are out.
    tubeOffsets[0][0] = -91;
    tubeOffsets[1][0] = 91;
    tubeOffsets[0][1] = tubeOffsets[1][1] = 40;

    tubeEntity = gSceneManager->createEntity("missile_tubes.mesh");
    tubeEntity->setMaterialName("boss1");
    drawBeforeFloor(tubeEntity);
    tubeNode->attachObject(tubeEntity);
    Ogre::Vector3 extent = tubeEntity->getBoundingBox().getSize();
    tubeNode->setPosition(0, 0, -extent.z / 2);
    // Child nodes inherit the body's scale, so it is divided out to make the tubes 210 wide: an
    // extent of 70 under a scale of 3 gives 210 / 70 / 3 = 1.
    float pivotScale = 210 / extent.x / scale;
    tubePivot->setScale(pivotScale, pivotScale, pivotScale);
    tubePivot->setPosition(0, 0, 20 / scale);
}

void CTheBoss1::onActivate()
{
    tubeAngle = 180;
    tubePivot->setOrientation(Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_X));
    // Stowed and not wanted open, so cycleTubes moves nothing until modeTimer runs out.
    tubesStowed = true;
    tubesOut = tubesOpen = lockPlayed = false;
}

void CTheBoss1::update()
{
    readPosition();
    updateCommon();
    cycleTubes();
    writePosition();
}

void CTheBoss1::fire() { missileThenGuns(*this, laserPause); }

// 10 to 19 s of the four guns, then the tubes open over 3 s and the missile
// phase runs with the inner guns, and the tubes close again.
void CTheBoss1::cycleTubes()
{
    // Outside the dive the timer and a swing under way both stand still, and they go on from the
    // same point in the next dive.
    if (state != STATE_DIVING)
        return;
    if (modeTimer > 0) {
        modeTimer -= gSpeedFactor;
    } else {
        tubesOpen = !tubesOpen;
        // The new time already runs during the swing. The shortest draw of 600 ticks outlasts the
        // 180 ticks of the swing, so the tubes reach their end before the next change; an opening
        // with that draw leaves 420 ticks of missile phase.
        modeTimer = float((std::rand() % 10 + 10) * 60);
        playEffect(EFFECT_ELECTRIC);
        lockPlayed = false;
        if (!tubesOpen) { // back to the guns at once, while the tubes close
            // phaseTimer belongs to moveLaserMode: 3 to 9 s until it first changes between
            // sweeping and moving in depth.
            phaseTimer = float((std::rand() % 7 + 3) * 60);
            gunEnabled[0] = gunEnabled[1] = true;
            narrowAim = false;
            setMode(BOSS_MODE_LASER);
        }
    }

    // tubesOpen is the position wanted, tubesStowed and tubesOut are the position reached; a swing
    // runs for as long as they disagree.
    bool opening = tubesStowed && tubesOpen;
    bool closing = tubesOut && !tubesOpen;
    if (opening) {
        // The sound falls in the last 50 degrees of either swing, below 50 here and above 130 when
        // closing; lockPlayed holds it to one play per swing.
        if (tubeAngle < 50 && !lockPlayed) {
            playEffect(EFFECT_ATTACHING);
            lockPlayed = true;
        }
        tubeAngle -= gSpeedFactor;
        if (tubeAngle <= 0) {
            tubeAngle = 0;
            tubesOut = true;
            tubesStowed = false;
            stopEffect(EFFECT_ELECTRIC);
            // All four guns stay in use until the tubes are fully open. From here narrowAim cuts
            // the sideways range in shipInGunRange from 150 to 70, and the zero pause lets the
            // inner guns fire until the first launch.
            gunEnabled[0] = gunEnabled[1] = false;
            narrowAim = true;
            laserPause = 0;
            setMode(BOSS_MODE_MISSILE);
        }
    } else if (closing) {
        tubeAngle += gSpeedFactor;
        if (tubeAngle > 130 && !lockPlayed) {
            playEffect(EFFECT_ATTACHING);
            lockPlayed = true;
        }
        if (tubeAngle >= 180) {
            tubeAngle = 180;
            tubesOut = false;
            tubesStowed = true;
            stopEffect(EFFECT_ELECTRIC);
        }
    }
    // Both flags were taken before the angle reached its end, so the final 0 or 180 still gets to
    // the node on the tick that ends the swing.
    if (opening || closing)
        tubePivot->setOrientation(Ogre::Quaternion(Ogre::Degree(tubeAngle), Ogre::Vector3::UNIT_X));
}

// ------------------------------------------------------------ bosses 2, 3

CPodBoss::CPodBoss()
{
    laserKind = LASER_YELLOW;
    for (int step = 0; step < 3; ++step)
        stageMaterials[step] = POD_MATERIALS[step];
}

// The nodes have to exist before reset hands them to buildPart.
void CPodBoss::prepareParts()
{
    engineNode = childOf(node, engineNode);
    leftPodNode = childOf(node, leftPodNode);
    rightPodNode = childOf(node, rightPodNode);
    destroyEntity(engineEntity);
    destroyEntity(leftPodEntity);
    destroyEntity(rightPodEntity);
    entrySeconds = 4;
    engineSpinMax = 5;
    engineSpin = 0;
    modeTimer = float((std::rand() % 7 + 5) * 60);
}

void CPodBoss::onActivate()
{
    // The nodes keep their turn from an earlier life, so they are levelled here to agree with
    // podsStowed.
    turnAboutZ(leftPodNode, 0);
    turnAboutZ(rightPodNode, 0);
    podsStowed = true;
    podsDeployed = podsOut = lockPlayed = false;
    stage = 0;
    showPods(leftPodEntity, rightPodEntity, stageMaterials[0]);
}

// moveChargeMode sets stage just before it calls this, one step up at a time while the charge
// builds and back to 0 when the beam fires. There are three materials, so stage must stay within 0
// to 2.
void CPodBoss::trigger() { showPods(leftPodEntity, rightPodEntity, stageMaterials[stage]); }

// In the laser and charge modes this goes straight to fireGuns; the beam is fired by
// moveChargeMode itself.
void CPodBoss::fire() { missileThenGuns(*this, laserPause); }

// 5 to 11 s of the four guns; then the pods swing out and the charge mode
// fires the beam from them; once the beam is over, back to the guns.
void CPodBoss::switchPhase()
{
    if (modeTimer > 0) {
        modeTimer -= gSpeedFactor;
        return;
    }
    // modeTimer stays spent through the swing and the whole charge, so this point is reached on
    // every tick until chargeDone, which moveChargeMode sets when the beam's time is over.
    if (!podsOut) {
        podsOut = true;
        // Cleared before the charge begins; a value left from the last charge would send the pods
        // straight back in.
        chargeDone = false;
    } else if (chargeDone) {
        podsOut = false;
        modeTimer = float((std::rand() % 7 + 5) * 60);
        phaseTimer = float((std::rand() % 7 + 3) * 60);
        gunEnabled[0] = gunEnabled[1] = true;
        narrowAim = false;
        setMode(BOSS_MODE_LASER);
    } else {
        return;
    }
    // Reached only on the tick a swing begins, out or in; progress must restart at 0, since
    // swingPods works out the angle from it alone.
    playEffect(EFFECT_ELECTRIC);
    lockPlayed = false;
    progress = 0;
}

void CPodBoss::swingPods()
{
    bool deploying = podsStowed && podsOut;
    bool retracting = podsDeployed && !podsOut;
    if (!deploying && !retracting)
        return;
    // Past the middle of the swing, once per swing.
    if (progress > POD_SWING_TICKS / 2 && !lockPlayed) {
        playEffect(EFFECT_ATTACHING);
        lockPlayed = true;
    }
    // The clamp comes before the angle is worked out, so the pods land on exactly 180 degrees of
    // swing even when a long frame overshoots.
    if (progress >= POD_SWING_TICKS) {
        progress = POD_SWING_TICKS;
        stopEffect(EFFECT_ELECTRIC);
        if (deploying) {
            podsDeployed = true;
            podsStowed = false;
            gunEnabled[0] = gunEnabled[1] = false;
            narrowAim = true;
            laserPause = 0;
            setMode(BOSS_MODE_CHARGE);
        } else {
            podsDeployed = false;
            podsStowed = true;
            // Back to the first material once the pods are in again.
            stage = 0;
            trigger();
        }
    }
    float angle = podSwing(progress);
    // The left pod goes from 0 to -180 and comes back from 180 to 360. As -180 and 180 are the
    // same orientation, nothing jumps between the two swings, and each pod returns the way it
    // went. The direction was read before the flags changed, so the last step still uses the right
    // formula.
    turnAboutZ(leftPodNode, deploying ? -angle : 180 + angle);
    turnAboutZ(rightPodNode, deploying ? angle : 180 - angle);
    progress += gSpeedFactor;
}

void CTheBoss2::onReset() { prepareParts(); }

void CTheBoss2::reset()
{
    resetCommon();
    buildBody(300, "boss2.mesh", "boss2_1", -10, -20);
    narrowAim = false;
    stage = 0;
    // The outer pair has to come first: swingPods and switchPhase turn guns 0 and 1 off and on by
    // index. The beam halves leave from the same x of 115.
    setGuns(*this, {{-115, 0}, {115, 0}, {-40, 0}, {40, 0}});
    setBeam(*this, 115, 70);
    const char* podMaterial = stageMaterials[0].c_str();
    leftPodEntity = buildPart(leftPodNode, 20, "weapon_combo.mesh", podMaterial, -117, -20, -25);
    rightPodEntity = buildPart(rightPodNode, 20, "weapon_combo.mesh", podMaterial, 117, -20, -25);
    engineEntity = buildPart(engineNode, 80, "engine.mesh", podMaterial, 0, -20, 50);
}

void CTheBoss2::update()
{
    readPosition();
    updateCommon();
    cyclePods();
    writePosition();
}

// The engine turns faster on the way toward the camera.
void CTheBoss2::cyclePods()
{
    // The spin gains or loses 0.1 per tick between -5 and 5, so a full reversal takes 100 ticks.
    float step = 0.1f * gSpeedFactor;
    if (nearCamera || speedZ < 0)
        engineSpin = std::min(engineSpin + step, engineSpinMax);
    else
        engineSpin = std::max(engineSpin - step, -engineSpinMax);
    engineNode->pitch(Ogre::Degree(engineSpin * gSpeedFactor), Ogre::Node::TS_LOCAL);
    // The engine above turns in every state; the phases and the pods run only in the dive.
    if (state != STATE_DIVING)
        return;
    switchPhase();
    swingPods();
}

void CTheBoss3::onReset() { prepareParts(); }

void CTheBoss3::reset()
{
    resetCommon();
    buildBody(165, "boss3.mesh", "boss3", 15, 10);
    narrowAim = false;
    stage = 0;
    setGuns(*this, {{-70, 30}, {70, 30}, {-20, 30}, {20, 30}});
    setBeam(*this, 70, 60);
    const char* podMaterial = stageMaterials[0].c_str();
    leftPodEntity = buildPart(leftPodNode, 20, "weapon_combo.mesh", podMaterial, -70, 0, -55);
    rightPodEntity = buildPart(rightPodNode, 20, "weapon_combo.mesh", podMaterial, 70, 0, -55);
    engineEntity = buildPart(engineNode, 200, "rotational_engine.mesh", "boss3", 0, -20, 0);
}

void CTheBoss3::onActivate()
{
    // The base version sets the pods' turn, flags and material, which this override would
    // otherwise leave as the last life ended.
    CPodBoss::onActivate();
    dropTimer = 0;
    dropPending = false;
    droppedEnemy = nullptr;
}

void CTheBoss3::update()
{
    readPosition();
    updateCommon();
    cyclePods();
    writePosition();
}

void CTheBoss3::cyclePods()
{
    // On the retreat only the pointer to the robot is forgotten: a robot still flying in stays on
    // the field, but dropRobot no longer sends it on its dive.
    if (state == STATE_IN_FORMATION && mode == BOSS_MODE_RETREAT) {
        dropTimer = 0;
        dropPending = false;
        droppedEnemy = nullptr;
        return;
    }
    float step = 0.1f * gSpeedFactor;
    // Without sideways motion the engine stands still but keeps its spin value, and picks up from
    // there.
    if (speedX != 0) { // the engine follows the sideways motion
        if (speedX < 0)
            engineSpin = std::min(engineSpin + step, engineSpinMax);
        else
            engineSpin = std::max(engineSpin - step, -engineSpinMax);
        engineNode->yaw(Ogre::Degree(engineSpin * gSpeedFactor), Ogre::Node::TS_LOCAL);
    }
    if (state != STATE_DIVING)
        return;
    switchPhase();
    dropRobot();
    swingPods();
}

// Every 7 s a blade robot comes into the front row on the side away from the
// boss (none while the boss is near the middle), and dives once it is in.
void CTheBoss3::dropRobot()
{
    // The timer stays at its limit while a robot flies in, so no second one falls due; the count
    // starts again when that robot is sent on its dive.
    if (dropTimer < ROBOT_DROP_TICKS) {
        dropTimer += gSpeedFactor;
        if (dropTimer < ROBOT_DROP_TICKS)
            return;
        dropPending = true;
        droppedEnemy = nullptr;
    }
    if (dropPending) {
        dropPending = false;
        // The offset makes kind 1 the list LIST_ENEMY1 itself. The list must hold enemies, as the
        // cast below is unchecked.
        droppedNode = gObjectLists[LIST_ENEMY1 + KIND_BLADE - 1]->takeNext();
        float x = position[0];
        if (x >= 300 && x <= 500) {
            dropTimer = 0;
        } else if (droppedNode && enemyKindReady(KIND_BLADE)) {
            // Right of 500 the robot gets a column from 0 to 2, left of 300 one from 7 to 9: a
            // boss at x 600 with a remainder of 1 sends it to column 1.
            int column = x > 500 ? std::rand() % 3 : 7 + std::rand() % 3;
            CTheEnemyBase* robot = static_cast<CTheEnemyBase*>(droppedNode->collideable());
            robot->activate(3, column, false, true);
            gActiveCollideables->moveIn(droppedNode);
            droppedEnemy = robot;
        }
    }
    // Tested on every tick until the robot has arrived. The pointer stays set after the dive
    // begins, but the early return above keeps this from running again before the next drop clears
    // it.
    if (droppedEnemy && droppedEnemy->state == STATE_IN_FORMATION) {
        droppedEnemy->startDive(DIVE_BLADE);
        dropTimer = 0;
    }
}

// ------------------------------------------------------------------ boss 4

CTheBoss4::CTheBoss4() { laserKind = LASER_AIMED_RED; }

// The muzzles lie at the boss's own height: shots above the play plane
// would pass over the ship.
void CTheBoss4::onReset()
{
    turretNode = childOf(node, turretNode);
    destroyEntity(turretEntity);
    entrySeconds = 4;
    turretTurning = false;
    // Offsets in the turret's own frame, 10 to either side and 140 out along its +z; fireTurret
    // turns them with the turret. They are copied as six floats in a row, so muzzleOffsets must
    // keep this 2 by 3 layout.
    const float muzzles[2][3] = {{-10, 0, 140}, {10, 0, 140}};
    std::copy(&muzzles[0][0], &muzzles[0][0] + 6, &muzzleOffsets[0][0]);
}

void CTheBoss4::reset()
{
    resetCommon();
    buildBody(200, "boss4.mesh", "boss4", -10, -10);
    turretEntity = buildPart(turretNode, 75, "rotating_gun.mesh", "boss4", 0, 0, 0);
}

void CTheBoss4::onActivate()
{
    turretAngle = 0;
    turretTurning = false;
    turretNode->setOrientation(Ogre::Quaternion::IDENTITY);
}

void CTheBoss4::update()
{
    readPosition();
    updateCommon();
    aimTurret();
    writePosition();
}

void CTheBoss4::fire() { fireTurret(); }

// Aims, then turns at most 12 ticks of 5 degrees before it aims again.
void CTheBoss4::aimTurret()
{
    if (state == STATE_DYING)
        return;
    if (!turretTurning) {
        // A turn across the seam can leave the angle outside 0 to 360. An angle of 370 becomes 10
        // here; shorterTurn then moves a target of 350 to -10, and the turret turns 20 degrees
        // instead of 340.
        turretAngle = wrapYaw(turretAngle);
        turretTarget =
            shorterTurn(yawToward(position[0], position[2], gHero->position[0], gHero->position[2]), turretAngle);
        turretTimer = TURRET_AIM_TICKS;
        turretTurning = true;
        return;
    }
    turretTimer -= gSpeedFactor;
    if (turretTimer <= 0)
        turretTurning = false;
    float step = TURRET_STEP * gSpeedFactor;
    // The clamp stores the target itself, so the equality test below is exact and ends the turn
    // early. One aim covers at most about 12 * 5 = 60 degrees at normal speed.
    if (turretAngle < turretTarget)
        turretAngle = std::min(turretAngle + step, turretTarget);
    else
        turretAngle = std::max(turretAngle - step, turretTarget);
    if (turretAngle == turretTarget)
        turretTurning = false;
    // The shots leave along the turret's own +z, while yaw 0 faces -z, hence the half turn: yaw
    // 180, toward the ship's side, gives 360 and so an unturned turret.
    turretNode->setOrientation(Ogre::Quaternion(Ogre::Degree(turretAngle + 180), Ogre::Vector3::UNIT_Y));
}

// ------------------------------------------------------------------ boss 5

CTheBoss5::CTheBoss5()
{
    kind = KIND_BOSS_5;
    laserKind = LASER_YELLOW;
    for (int step = 0; step < 3; ++step)
        stageMaterials[step] = POD_MATERIALS[step];
}

void CTheBoss5::onReset()
{
    legsNode = childOf(node, legsNode);
    leftPodNode = childOf(node, leftPodNode);
    rightPodNode = childOf(node, rightPodNode);
    destroyEntity(legsEntity);
    destroyEntity(leftPodEntity);
    destroyEntity(rightPodEntity);
    entrySeconds = 4;
    walkTimer = 0;
}

void CTheBoss5::reset()
{
    resetCommon();
    buildBody(80, "head.mesh", "boss5", 45, 40);
    narrowAim = false;
    stage = 0;
    setGuns(*this, {{-20, 30}, {20, 30}});
    setBeam(*this, 20, 60);
    const char* podMaterial = stageMaterials[0].c_str();
    leftPodEntity = buildPart(leftPodNode, 17, "weapon_combo.mesh", podMaterial, -20, 0, -50);
    rightPodEntity = buildPart(rightPodNode, 17, "weapon_combo.mesh", podMaterial, 20, 0, -50);
    legsEntity = buildPart(legsNode, 250, "legs.mesh", "boss5", 0, 0, 0);

    headAnim = startAnimation(entity, "scream");
    // A mesh without the animation gives length 0, and the speeds derived from it are then 0 as
    // well.
    headAnimLength = headAnim ? headAnim->getLength() : 0;
    // Spreads the whole scream evenly over 300 updates.
    headAnimSpeed = headAnimLength / SCREAM_UPDATES;
    legsAnim = startAnimation(legsEntity, "walkleft");
    walkLength = legsAnim ? legsAnim->getLength() : 0;
    walkSpeed = walkLength / 120;
    walkAccel = walkSpeedMax = walkLength / 60;
}

void CTheBoss5::onActivate()
{
    turnAboutZ(leftPodNode, 0);
    turnAboutZ(rightPodNode, 0);
    stage = 0;
    showPods(leftPodEntity, rightPodEntity, stageMaterials[0]);
    screaming = false;
    walkTime = 0;
    walking = true;
    droppedEnemy = nullptr;
    dropTimer = 0;
    dropPending = false;
}

void CTheBoss5::trigger() { showPods(leftPodEntity, rightPodEntity, stageMaterials[stage]); }

void CTheBoss5::fire() { missileThenGuns(*this, laserPause); }

void CTheBoss5::update()
{
    readPosition();
    updateCommon();
    walkAndDrop();
    writePosition();
}

// Walks for 600 ticks, then stops and screams. Its robot drop falls due
// every 7 s but brings no robot in.
void CTheBoss5::walkAndDrop()
{
    if (state == STATE_IN_FORMATION && mode == BOSS_MODE_RETREAT) {
        dropTimer = 0;
        dropPending = false;
        droppedEnemy = nullptr;
        return;
    }
    if (walkTimer >= 600) {
        screaming = true;
        walking = false;
    } else {
        walkTimer += gSpeedFactor;
    }
    // startAnimation switched looping off, so the scream plays once and holds its last pose.
    if (screaming && headAnim)
        headAnim->addTime(headAnimSpeed); // once per update, as the scream is timed in updates
    if (walking) {
        walkSpeed = std::min(walkSpeed + walkAccel * gSpeedFactor, walkSpeedMax);
        walkTime += walkAccel * gSpeedFactor;
        // The legs' animation does not loop either, so the cycle is wrapped by hand; subtracting
        // the length keeps the remainder and the step stays even.
        if (walkTime >= walkLength)
            walkTime -= walkLength;
        if (legsAnim)
            legsAnim->setTimePosition(walkTime);
        // The sideways pace follows from the walk's length: a length of 2 caps walkSpeed at 2 /
        // 60, which times 14 is about 0.47 units per tick. The position must change before update
        // calls writePosition.
        position[0] += walkSpeed * 14 * gSpeedFactor;
    }
    if (state != STATE_DIVING)
        return;
    if (dropTimer < ROBOT_DROP_TICKS) {
        dropTimer += gSpeedFactor;
        if (dropTimer >= ROBOT_DROP_TICKS) {
            dropPending = true;
            droppedEnemy = nullptr;
        }
        return;
    }
    if (dropPending) {
        dropPending = false;
        takenNode = gObjectLists[LIST_ENEMY1 + KIND_BLADE - 1]->takeNext();
        if (position[0] >= 300 && position[0] <= 500)
            dropTimer = 0;
    }
}
