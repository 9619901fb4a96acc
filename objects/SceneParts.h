#pragma once
// The engine objects that the game objects make, take out of the scene and
// make again at every level start.

namespace Ogre {
class Entity;
class SceneNode;
} // namespace Ogre

// Detaches the entity and has the scene manager destroy it; the pointer is
// left null. A null entity is ignored.
void destroyEntity(Ogre::Entity*& entity);

// Hangs the node below gRootNode unless it is in the scene already. Either
// way it has just been placed anew: it is drawn where it stands, not swept
// across from where it was.
void attachToRoot(Ogre::SceneNode* node);

// Takes the node out of the scene when it hangs below gRootNode. A null
// node is ignored.
void detachFromRoot(Ogre::SceneNode* node);
