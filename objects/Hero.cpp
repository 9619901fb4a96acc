#include "objects/Hero.h"
#include "app/ActivityState.h"
#include "app/LevelState.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "app/Application.h"
#include "resources/ProfileStore.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

bool gHeroScripted = false;

namespace {

constexpr float HERO_WIDTH = 50;

} // namespace

CTheHero::CTheHero()
{
    category = CATEGORY_HERO;
}

void CTheHero::reset()
{
    smokeTimer = 0;
    fireCooldown = 0;
    unharmed = true;
    if (entity) {
        entity->detachFromParent();
        gSceneManager->destroyEntity(entity);
    }
    entity = gSceneManager->createEntity("hero.mesh");
    entity->setMaterialName("hero");
    if (!node)
        node = gSceneManager->createSceneNode("hero node");
    node->attachObject(entity);
    if (sized)
        return;
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    scale = HERO_WIDTH / extent.x;
    node->setScale(scale, scale, scale);
    for (int axis = 0; axis < 3; ++axis) {
        size[axis] = extent[axis] * scale;
        halfSize[axis] = size[axis] / 2;
    }
    gunOffset = size[0] / 4.5f;
    baseOrientation = node->getOrientation();
    sized = true;
}

void CTheHero::update() {}
void CTheHero::bankLeft() {}
void CTheHero::bankRight() {}
void CTheHero::takeHit() {}
void CTheHero::loseLife() {}
void CTheHero::smoke() {}
void CTheHero::steer() {}
void CTheHero::applyRoll() {}
void CTheHero::fire() {}
void CTheHero::firePair(int) {}
void CTheHero::startBeam() {}
void CTheHero::keepBeamOnGuns() {}

void CTheHero::deactivate()
{
    if (node && node->getParent() == gRootNode)
        gRootNode->removeChild(node);
}

void CTheHero::rearm(bool keepEnergy)
{
    hit = false;
    invulnerable = false;
    if (gRapidFireActive)
        gRapidFireCancel = true;
    savedLaserKind = laserKind = LASER_PLAIN;
    beamActive = false;
    fireInterval = 0.2f;
    fireHeld = false;
    smoking = false;
    state = 0;
    if (keepEnergy) {
        energy = gProfileStore->current.energy;
        smoking = energy <= 50;
    } else {
        energy = 100;
    }
}

void CTheHero::placeAt(const Ogre::Vector3& where)
{
    hit = false;
    dead = false;
    gHeroScripted = false;
    minX = gFieldXMin + halfSize[0];
    maxX = gFieldXMax - halfSize[0];
    rearm(gLevel != 1);
    node->setOrientation(baseOrientation);
    roll = 0;
    node->setVisible(true, true);
    node->setPosition(where);
    position[0] = where.x;
    position[1] = where.y;
    position[2] = where.z;
    if (!node->getParent())
        gRootNode->addChild(node);
}
