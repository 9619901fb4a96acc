/*
 * Sets up a small playable world for combat tests and gives them ways to step it and look into it.
 * SetUp builds the profile, level, pools, camera and ship in that order and only then enters the
 * real play state, which play() drives frame by frame. The counting helpers walk the two global
 * lists of active objects, one for those that collide and one for the rest. Contacts can be staged
 * without flying objects together: enemyAt() supplies a partner and touch() flags the pair for the
 * next tick.
 */
#include "tests/headless/CombatFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/Awards.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Enemies.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "resources/ProfileStore.h"

#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <cstring>

namespace CombatTest {

namespace {

// The shot and power-up pictures come with the level's archives; plain
// stand-ins here keep the engine from complaining at every shot.
void makeLevelMaterials()
{
    TestSupport::standInMaterials({
        "laser_green", "laser_pink", "laser_red", "laser_blue", "laser_yellow", "laser_orange",
        "p_laser", "p_wide_laser", "p_1000", "p_rapid_fire", "p_first_aid", "p_power_laser",
        "p_shield", "p_extra_life", "hero", "missile", "piece",
    });
}

} // namespace

void CombatFixture::SetUp()
{
    HeadlessTest::SetUp();
    TestSupport::resetWorld();
    makeLevelMaterials();
    // Clears everything an earlier test left in the profile, so lives and energy are the only
    // values set on purpose.
    std::memset(&gProfileStore->current, 0, sizeof gProfileStore->current);
    gProfileStore->current.lives = 3;
    gProfileStore->current.energy = 100;
    defineLevel(1);
    // Set after defineLevel(1), so it holds whatever the level's definition does to the flag.
    gBossLevel = true; // no dives while the tests fly
    resetPools();
    gPaused = false;
    gInGame = true;
    gSpeedFactor = 1;
    setFieldBoundsAround(CAMERA_Z);
    gCameraNode->setPosition(400, 850, CAMERA_Z);
    gCameraPos = gCameraNode->getPosition();
    // Solved for the offset, so that offset plus half the scale gives the camera's x of 400.
    gCameraXOffset = 400 - 0.5f * gCameraXScale;
    gHero->placeAt(Ogre::Vector3(400, gPlayHeight, HERO_Z));
    // The collision pass and the helpers see only what is in the active lists, so the ship has to
    // be moved in to take part.
    gActiveCollideables->moveIn(gHeroNode);
    gStateSwitch.switchTo(gPlayListener);
}

void CombatFixture::TearDown()
{
    gStateSwitch.leave();
    TestSupport::stepFrame();
}

void CombatFixture::play(int frames)
{
    // One tick per frame, so a number of frames passed to play() is also a number of ticks.
    TestSupport::stepFrames(frames, 1.0f);
}

int CombatFixture::activeCollideables(int category, int kind)
{
    int count = 0;
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        CCollideableObject* object = node->collideable();
        // Dead objects can still be linked in the list until play removes them, so they are
        // skipped here.
        if (object->category == category && (kind == -1 || object->kind == kind) && !object->dead)
            ++count;
    }
    return count;
}

int CombatFixture::activeParticles(int particleKind)
{
    int count = 0;
    // The home list is tested before the cast, since only nodes from the particle pool hold a
    // CTheParticle.
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PARTICLES && !node->nonCollideable()->finished
            && (particleKind == -1
                || static_cast<CTheParticle*>(node->nonCollideable())->particleKind == particleKind))
            ++count;
    return count;
}

int CombatFixture::activeOf(int listId)
{
    int count = 0;
    // Only the ids named here are looked up among the colliding objects, so enemies have to be
    // counted with activeCollideables(). Unlike that method, this one also counts objects already
    // dead or finished.
    CObjectList* active = listId == LIST_HERO || listId == LIST_SHIELD || listId == LIST_LASERS
                                  || listId == LIST_MISSILES || listId == LIST_POWERUPS
                              ? gActiveCollideables
                              : gActiveNonCollideables;
    for (CObjectNode* node = active->head; node; node = node->next)
        if (node->homeListId == listId)
            ++count;
    return count;
}

bool CombatFixture::isActive(const CCollideableObject* object)
{
    // Tells whether the object is still linked in the list, so a dead one that has not been
    // removed yet counts as active.
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
        if (node->collideable() == object)
            return true;
    return false;
}

bool CombatFixture::isActive(const CNonCollideableObject* object)
{
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->nonCollideable() == object)
            return true;
    return false;
}

int CombatFixture::runningActivities(int type)
{
    int count = 0;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_ACTIVITIES && node->nonCollideable()->kind == type
            && !node->nonCollideable()->finished)
            ++count;
    return count;
}

CTheEnemyBase* CombatFixture::enemyAt(int enemyKind, float x, float z)
{
    // Kinds start at 1, so kind 1 takes from LIST_ENEMY1 itself. The enemy lists must have
    // consecutive ids for this.
    CObjectNode* node = gObjectLists[LIST_ENEMY1 + enemyKind - 1]->takeNext();
    CTheEnemyBase* enemy = static_cast<CTheEnemyBase*>(node->collideable());
    enemy->position[0] = x;
    enemy->position[1] = gPlayHeight;
    enemy->position[2] = z;
    enemy->state = STATE_DIVING;
    // As an activation leaves it: a test before may have shot it down.
    enemy->smoking = enemy->dead = enemy->hit = false;
    return enemy;
}

void CombatFixture::touch(CCollideableObject* a, CCollideableObject* b)
{
    // Both sides are flagged because each object answers the contact for itself. A second call
    // before the next tick replaces the partner from the first.
    a->hit = b->hit = true;
    a->hitBy = b;
    a->hitByCategory = b->category;
    b->hitBy = a;
    b->hitByCategory = a->category;
}

} // namespace CombatTest
