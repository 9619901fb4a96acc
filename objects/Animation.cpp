/*
 * Looks the animation up before fetching it, since Ogre's getAnimationState throws for an unknown
 * name, and hands back a state that the caller must advance with addTime or setTimePosition.
 */
#include "objects/Animation.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMesh.h>

Ogre::AnimationState* startAnimation(Ogre::Entity* entity, const char* name)
{
    if (!entity->hasAnimationState(name)) {
        Ogre::LogManager::getSingleton().logMessage(
            "The mesh " + entity->getMesh()->getName() + " has no animation " + name, Ogre::LML_NORMAL);
        return nullptr;
    }
    Ogre::AnimationState* animation = entity->getAnimationState(name);
    animation->setEnabled(true);
    animation->setLoop(false);
    animation->setTimePosition(0);
    return animation;
}
