#pragma once
// Skeleton animations of the enemies and bosses.

namespace Ogre {
class AnimationState;
class Entity;
} // namespace Ogre

// Starts the entity's animation `name` from its beginning, played once. A
// mesh without that animation is logged and gives null: the object then
// goes on without it.
Ogre::AnimationState* startAnimation(Ogre::Entity* entity, const char* name);
