#include "objects/EnemyKinds.h"
#include "objects/Animation.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/PlayField.h"
#include "app/TextConversion.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "objects/FadeMaterials.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/SceneParts.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <cstdlib>

const std::string gEnemy5Materials[3] = {"enemy5_1", "enemy5_2", "enemy5_3"};

namespace {

constexpr float GLOW_WIDTH = 90;
constexpr float GLOW_HEIGHT = 1;
constexpr float SHIELD_FADE_IN = 0.05f;  // per tick: 20 ticks
constexpr float SHIELD_FADE_OUT = 0.1f;  // per tick: 10 ticks
constexpr float CHARGE_STAGE_TICKS = 0.7f * gTicksPerSecond;
constexpr float TURRET_WIDTH = 15; // before its double width across
constexpr float TURRET_HEIGHT = 12;

float meshWidth(Ogre::Entity* entity) { return entity->getBoundingBox().getSize().x; }

// The material's own copy for one object, whose unit 0 fades alone.
Ogre::MaterialPtr cloneMaterial(const char* source, const std::string& name)
{
    Ogre::MaterialPtr original = materialOrStandIn(source);
    return original ? original->clone(name) : Ogre::MaterialPtr();
}

void applyMaterial(Ogre::Entity* entity, const Ogre::MaterialPtr& material)
{
    if (entity && material)
        entity->setMaterial(material);
}

} // namespace

// ------------------------------------------------------------------ kind 1

CTheEnemy1::CTheEnemy1()
{
    kind = KIND_PLAIN;
    laserKind = LASER_YELLOW;
}

void CTheEnemy1::reset()
{
    resetCommon();
    buildBody("enemy1.mesh", "enemy1");
}

void CTheEnemy1::update()
{
    readPosition();
    updateCommon();
    writePosition();
}

void CTheEnemy1::fire() { fireTwinLasers(); }

// -------------------------------------------------------- kinds 2 and 6

void CShieldedEnemy::onReset()
{
    const bool deflector = kind == KIND_DEFLECTOR;
    const std::string id = toString(this->id);
    if (!shieldNode) {
        shieldNode = node->createChildSceneNode();
        shieldMaterial = cloneMaterial(deflector ? "shield_enemy2_1" : "shield_enemy1_1", "shield_enemy_" + id);
        shieldUnit = shieldMaterial ? fadeUnitOf(shieldMaterial) : nullptr;
    }
    shieldUpTime = float((std::rand() % 4 + 2) * gTicksPerSecond);
    shieldDownTime = float((std::rand() % 5 + 1) * gTicksPerSecond);
    if (!glowNode) {
        glowNode = gSceneManager->createSceneNode();
        glowMaterial = cloneMaterial(deflector ? "shield_floor_glow2_1" : "shield_floor_glow1_1", "floor_glow_" + id);
        glowUnit = glowMaterial ? fadeUnitOf(glowMaterial) : nullptr;
    }
    destroyEntity(shieldEntity);
    destroyEntity(glowEntity);
}

void CShieldedEnemy::buildShielded(const char* material, const char* shieldMesh, float shieldWidth, float shieldZ)
{
    resetCommon();
    buildBody("enemy1.mesh", material);

    shieldEntity = gSceneManager->createEntity(shieldMesh);
    shieldNode->attachObject(shieldEntity);
    float shieldScale = shieldWidth / meshWidth(shieldEntity) / scale;
    shieldNode->setScale(shieldScale, shieldScale, shieldScale);
    shieldNode->setPosition(0, 0, shieldZ / scale);

    glowEntity = gSceneManager->createEntity("Rect11_XZ");
    glowNode->attachObject(glowEntity);
    float glowScale = GLOW_WIDTH / meshWidth(glowEntity);
    glowNode->setScale(glowScale, glowScale, glowScale);
    glowNode->setPosition(0, GLOW_HEIGHT, 0);
    attachClones();
}

void CShieldedEnemy::attachClones()
{
    applyMaterial(shieldEntity, shieldMaterial);
    applyMaterial(glowEntity, glowMaterial);
}

// A lowered shield and its glow are not drawn at all: at alpha 0 they
// change no pixel, yet the renderer would blend every one they cover.
void CShieldedEnemy::showShieldAlpha()
{
    setFadeAlpha(shieldUnit, shieldAlpha);
    setFadeAlpha(glowUnit, shieldAlpha);
    for (Ogre::Entity* part : {shieldEntity, glowEntity})
        if (part)
            part->setVisible(shieldAlpha > 0);
}

void CShieldedEnemy::onActivate()
{
    shieldUp = fadingIn = fadingOut = false;
    attachClones();
    attachToRoot(glowNode);
    glowNode->setPosition(position[0], GLOW_HEIGHT, position[2]);
    shieldTimer = shieldDownTime;
    shieldAlpha = 0;
    showShieldAlpha();
}

void CShieldedEnemy::onDeactivate()
{
    detachFromRoot(glowNode);
}

void CShieldedEnemy::fire() { fireTwinLasers(); }

// The shield protects from the moment it starts to fade in; it drops when
// the enemy rises and is then gone once faded out.
void CShieldedEnemy::cycleShield()
{
    if (shieldTimer > 0) {
        shieldTimer -= gSpeedFactor;
    } else if (!fadingIn && !fadingOut) {
        shieldUp = !shieldUp;
        if (shieldUp)
            fadingIn = true;
        else
            fadingOut = true;
        attachClones();
    }

    if (shieldUp) {
        if (position[1] > gPlayHeight + 5 && !fadingOut)
            fadingOut = true;
        glowNode->setPosition(position[0], GLOW_HEIGHT, position[2]);
    }

    bool fading = fadingIn || fadingOut;
    if (fadingIn) {
        shieldAlpha = std::min(shieldAlpha + SHIELD_FADE_IN * gSpeedFactor, 1.0f);
        if (shieldAlpha >= 1) {
            fadingIn = false;
            shieldUp = true;
            shieldTimer = shieldUpTime;
        }
    }
    if (fadingOut) {
        shieldAlpha = std::max(shieldAlpha - SHIELD_FADE_OUT * gSpeedFactor, 0.0f);
        if (shieldAlpha <= 0) {
            fadingOut = false;
            shieldUp = false;
            shieldTimer = shieldDownTime;
        }
    }
    if (fading)
        showShieldAlpha();
}

// Behind the shield only another enemy does harm, and a wreck takes no harm
// at all; what is stopped the shield answers (kind 6 turns shots back), on a
// wreck too.
bool CShieldedEnemy::stopHit()
{
    if (state != STATE_DYING && (!shieldUp || hitByCategory == CATEGORY_ENEMY))
        return false;
    blockedHit();
    return true;
}

// Without the shield: a ram costs even while the ship is protected, a crash
// half the plain one and pushes the partner aside, and a missile harms
// while still leaving its launcher.
void CShieldedEnemy::takeRam() { loseEnergy(RAM_COST); }

void CShieldedEnemy::takeCrash()
{
    energy -= CRASH_COST / 2;
    if (hitBy) {
        fallDrift = hitBy->impulse / 2;
        hitBy->impulse = sideSpeed / 4;
    }
    checkDamage();
}

void CShieldedEnemy::takeShot()
{
    if (hitBy)
        loseEnergyToShot(*hitBy);
}

// It fires on its way in once it is down near the play plane.
bool CShieldedEnemy::firesFlyingIn() const { return position[1] < size[1] + gPlayHeight; }

void CShieldedEnemy::updateShielded()
{
    cycleShield();
    updateCommon();
}

CTheEnemy2::CTheEnemy2()
{
    kind = KIND_SHIELDED;
    laserKind = LASER_BLUE;
}

void CTheEnemy2::reset() { buildShielded("enemy2", "shield_enemy.mesh", 80, -10); }

void CTheEnemy2::update()
{
    readPosition();
    updateShielded();
    writePosition();
}

CTheEnemy6::CTheEnemy6()
{
    kind = KIND_DEFLECTOR;
    laserKind = LASER_ORANGE;
}

void CTheEnemy6::reset() { buildShielded("enemy6", "shield_enemy2.mesh", 70, 8); }

void CTheEnemy6::update()
{
    readPosition();
    updateShielded();
    writePosition();
}

// A shot of the ship is sent back at it as an enemy shot; enemy
// shots are only ignored, and so are the ship's beam halves, which stand on
// its guns until they fade.
void CTheEnemy6::blockedHit()
{
    if (hitByCategory != CATEGORY_LASER || !hitBy || hitBy->kind != SHOT_OF_HERO)
        return;
    CTheLaser* shot = static_cast<CTheLaser*>(hitBy);
    if (shot->isBeam)
        return;
    playEffect(gEnemySoundToggle ? EFFECT_SHOCK_1 : EFFECT_SHOCK_2);
    gEnemySoundToggle = !gEnemySoundToggle;

    float dx = std::fabs(shot->position[0] - position[0]);
    float spread = float(std::rand() % 50 / 10);
    float turn = 180;
    if (position[0] < shot->position[0])
        turn = 180 + dx / 2 + spread;
    else if (position[0] > shot->position[0])
        turn = 180 - dx / 2 - spread;
    Ogre::Vector3 heading = Ogre::Quaternion(Ogre::Degree(turn), Ogre::Vector3::UNIT_Y) * Ogre::Vector3::NEGATIVE_UNIT_Z;
    storePoint(deflection, heading);

    float clearance = state == STATE_DIVING ? gEnemyLaserSpeed : 1.0f;
    shot->position[2] = position[2] + halfSize[2] + shot->halfSize[2] + clearance;
    shot->redirect = &deflection;
    shot->trigger();
}

// Shots do not stop themselves at this kind (its shield sends them back),
// so one that got through is destroyed here. A beam half passes through
// bodies and is left alone: it alone ends the ship's beam.
void CTheEnemy6::shotThrough()
{
    if (hitByCategory != CATEGORY_LASER || !hitBy || hitBy->kind != SHOT_OF_HERO)
        return;
    CTheLaser* shot = static_cast<CTheLaser*>(hitBy);
    if (!shot->isBeam)
        shot->burst(1);
}

// ------------------------------------------------------------------ kind 3

CTheEnemy3::CTheEnemy3()
{
    kind = KIND_LAUNCHER;
    laserKind = LASER_RED;
    missileOffset = 0; // the missile leaves from the centre
}

void CTheEnemy3::reset()
{
    resetCommon();
    buildBody("enemy1.mesh", "enemy3");
}

void CTheEnemy3::update()
{
    readPosition();
    updateCommon();
    writePosition();
}

void CTheEnemy3::onReset() { missileInterval = float((std::rand() % 4 + 8) * gTicksPerSecond); }

void CTheEnemy3::onActivate() { missileTimer = missileInterval; }

// A missile, then a pause of the lasers; a launch that fails is tried again
// on the next tick.
void CTheEnemy3::fire()
{
    if (missileTimer <= 0) {
        if (fireMissiles(true)) {
            missileTimer = missileInterval;
            laserPause = 3 * gTicksPerSecond;
        }
    } else {
        missileTimer -= gSpeedFactor;
    }
    if (laserPause <= 0)
        fireTwinLasers();
    else
        laserPause -= gSpeedFactor;
}

// ------------------------------------------------------------------ kind 4

CTheEnemy4::CTheEnemy4()
{
    kind = KIND_AIMER;
    laserKind = LASER_AIMED_GREEN;
    twinGuns = true;
    aimsByYaw = true;
}

void CTheEnemy4::reset()
{
    resetCommon();
    buildBody("enemy1.mesh", "enemy4");
    buildGunNodes();
}

// The aim turn and the hover's roll combine on the body.
void CTheEnemy4::update()
{
    readPosition();
    baseOrientation = Ogre::Quaternion(Ogre::Degree(aimYaw), Ogre::Vector3::UNIT_Y);
    updateCommon();
    writePosition();
}

void CTheEnemy4::fire() { fireAimed(); }

// ------------------------------------------------------------------ kind 5

CTheEnemy5::CTheEnemy5()
{
    kind = KIND_BEAMER;
    laserKind = LASER_ENEMY_BEAM;
}

void CTheEnemy5::reset()
{
    resetCommon();
    buildBody("enemy1.mesh", gEnemy5Materials[0].c_str());
    sideSpeedMax = depthSpeedMaxFast = 4;
    sideAccel = depthAccelFast = 0.2f;
    chargeStage = 0;
}

void CTheEnemy5::update()
{
    readPosition();
    updateCommon();
    writePosition();
    moveBeam();
}

void CTheEnemy5::fire() { firePowerBeam(); }

void CTheEnemy5::showStage()
{
    if (entity)
        entity->setMaterialName(gEnemy5Materials[chargeStage]);
}

// Each material shows for 42 ticks; the answer is false (charged) on the
// first call after the third stage has run out.
bool CTheEnemy5::charge(bool restart)
{
    if (restart) {
        stageTimer = CHARGE_STAGE_TICKS;
        chargeStage = 0;
        showStage();
    }
    if (stageTimer > 0) {
        stageTimer -= gSpeedFactor;
        return true;
    }
    if (chargeStage < 2) {
        chargeStage += 1;
        showStage();
        stageTimer = CHARGE_STAGE_TICKS;
        return true;
    }
    chargeStage = 2;
    showStage();
    return false;
}

// ------------------------------------------------------------------ kind 7

CTheEnemy7::CTheEnemy7()
{
    kind = KIND_BLADE;
    laserKind = LASER_YELLOW;
}

void CTheEnemy7::reset()
{
    resetCommon();
    buildBody("enemy7.mesh", "enemy7");
    wingsAnimation = startAnimation(entity, "wingsdown");
    animLength = wingsAnimation ? wingsAnimation->getLength() : 0;
    animRate = animLength / (2 * gTicksPerSecond);
}

void CTheEnemy7::update()
{
    readPosition();
    updateBlade();
    updateCommon();
    writePosition();
}

void CTheEnemy7::trigger() { armed = true; }

void CTheEnemy7::onActivate()
{
    armed = animDone = swordPlayed = false;
    if (wingsAnimation)
        wingsAnimation->setTimePosition(0);
}

// A hit in the formation sends the robot on its blade dive; the blades
// swing down once, three times as fast over the last third.
void CTheEnemy7::updateBlade()
{
    if (state == STATE_IN_FORMATION && !animDone && !armed && hit && lineOfFireClear()) {
        armed = true;
        startDive(DIVE_BLADE);
    }
    if (!armed || animDone)
        return;
    if (!wingsAnimation) {
        animDone = true;
        return;
    }
    if (wingsAnimation->getTimePosition() >= animLength * 2 / 3) {
        if (!swordPlayed) {
            playEffect(EFFECT_SWORD);
            swordPlayed = true;
        }
        wingsAnimation->addTime(3 * animRate * gSpeedFactor);
    } else {
        wingsAnimation->addTime(animRate * gSpeedFactor);
    }
    if (wingsAnimation->hasEnded()) {
        animDone = true;
        swordPlayed = false;
    }
}

// ------------------------------------------------------------------ kind 8

CTheEnemy8::CTheEnemy8()
{
    kind = KIND_HOPPER;
    laserKind = LASER_YELLOW;
}

void CTheEnemy8::reset()
{
    resetCommon();
    buildBody("enemy8.mesh", "enemy8");
}

void CTheEnemy8::update()
{
    readPosition();
    checkHop();
    updateCommon();
    writePosition();
}

void CTheEnemy8::trigger() { armed = true; }

void CTheEnemy8::onActivate() { armed = false; }

void CTheEnemy8::checkHop()
{
    if (state == STATE_IN_FORMATION && !armed && hit) {
        armed = true;
        startDive(DIVE_HOP);
    }
}

// ------------------------------------------------------------------ kind 9

CTheEnemy9::CTheEnemy9()
{
    kind = KIND_FLIPPER;
    laserKind = LASER_AIMED_GREEN;
    twinGuns = true;
    gunOffset = 7;
}

void CTheEnemy9::onReset()
{
    if (!turretNode)
        turretNode = node->createChildSceneNode();
    destroyEntity(turretEntity);
}

void CTheEnemy9::reset()
{
    resetCommon();
    buildBody("enemy9.mesh", "enemy9");
    buildGunNodes();
    turretEntity = gSceneManager->createEntity("enemy9_rotating_gun.mesh");
    turretEntity->setMaterialName("enemy9");
    drawBeforeFloor(turretEntity);
    turretNode->attachObject(turretEntity);
    float s = TURRET_WIDTH / meshWidth(turretEntity) / scale;
    turretNode->setScale(2 * s, s, s);
    turretNode->setPosition(0, TURRET_HEIGHT / scale, 0);
}

void CTheEnemy9::update()
{
    readPosition();
    checkFlip();
    updateCommon();
    writePosition();
}

void CTheEnemy9::trigger() { armed = true; }

// The body faces away from the ship in the formation; the turret faces it.
void CTheEnemy9::onActivate()
{
    armed = flipped = false;
    aimYaw = aimYawTarget = 180;
    turretNode->setOrientation(Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y));
}

// Only the enemy whose flip holds the slot frees it.
void CTheEnemy9::onDeactivate()
{
    if (!holdsFlipSlot)
        return;
    gFlipDiveActive = false;
    holdsFlipSlot = false;
}

void CTheEnemy9::checkFlip()
{
    if (state == STATE_IN_FORMATION && !armed && hit && lineOfFireClear()) {
        armed = true;
        startDive(DIVE_FLIP);
    }
}

void CTheEnemy9::fire() { aimTurret(); }

void CTheEnemy9::aimTurret()
{
    if (hasClearView())
        aimTurn(turretNode, 4, beforeFirstFlip);
    if (shotTimer > 0) {
        shotTimer -= gSpeedFactor;
        return;
    }
    if (!lineOfFireClear())
        return;
    fireGunPair(node->getOrientation() * turretNode->getOrientation());
}
