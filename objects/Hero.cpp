#include "objects/Hero.h"

#include <OgreSceneNode.h>

CTheHero::CTheHero()
{
    category = CATEGORY_HERO;
}

// Steering, firing and damage are not written yet: the ship only keeps its
// place in the pools and the level build.
void CTheHero::reset() {}
void CTheHero::update() {}

void CTheHero::deactivate()
{
    if (node && node->getParent())
        node->getParent()->removeChild(node);
}

void CTheHero::rearm(bool keepEnergy)
{
    if (!keepEnergy)
        energy = 100;
}

void CTheHero::placeAt(const Ogre::Vector3& where)
{
    position[0] = where.x;
    position[1] = where.y;
    position[2] = where.z;
    rearm(true);
}
