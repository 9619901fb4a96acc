/*
 * Destroys entities and hangs nodes in or takes them out of the Ogre scene.
 */
#include "objects/SceneParts.h"
#include "app/DrawnPoses.h"
#include "app/World.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

void destroyEntity(Ogre::Entity*& entity)
{
    if (!entity)
        return;
    entity->detachFromParent();
    gSceneManager->destroyEntity(entity);
    entity = nullptr;
}

void attachToRoot(Ogre::SceneNode* node)
{
    // Ogre throws when a node that already has a parent is added again.
    if (!node->getParent())
        gRootNode->addChild(node);
    snapDrawnPose(node);
}

void detachFromRoot(Ogre::SceneNode* node)
{
    if (node && node->getParent() == gRootNode)
        gRootNode->removeChild(node);
}
