#pragma once
// The shadows that the ship, the enemies and the bosses cast on the corridor
// floor from the main light. Each opaque entity that casts is drawn a second
// time flattened onto the floor along the light's rays, and darkens the floor
// there by the share of the floor's light that the main light gives; each
// floor pixel is darkened once however many casters cover it.
//
// The main light is the only light that casts: the flash and shield lights
// light the scene but throw no shadow, and transparent things (shots, smoke,
// sparks, glows, billboards) never cast.

#include <OgreMatrix4.h>
#include <OgreVector.h>

#include <vector>

namespace Ogre {
class Entity;
class RenderQueue;
} // namespace Ogre

// Made once by world set-up, after the main light.
void createFloorShadows();

// The most that a shadow darkens a floor pixel at the main light as it is
// now, in 8-bit levels: 0 when no pixel would change.
int floorShadowDarkening();

// A shadow that darkens no pixel by this many levels of 255 is not told
// from the floor in play, yet its pass would cost every frame.
constexpr int SEEN_SHADOW_DARKENING = 3;

// To be called whenever the main light, the ambient light or the floor
// changes. Where the shadows would darken no pixel by SEEN_SHADOW_DARKENING,
// nothing of them stays in the scene and no frame spends anything on them;
// otherwise their queue hangs below the main light's node, so that it stays
// from level to level.
void updateFloorShadows();

// The matrix that takes a point of the world to where the ray from `light`
// through it meets the plane y = `floorY` (a projective matrix: divide by w).
Ogre::Matrix4 floorProjection(const Ogre::Vector3& light, float floorY);

// Height of the floor's surface; 0 while no corridor is built.
float floorSurfaceY();

// The entities in the scene now that cast: those with an opaque part; none
// when the main light is hidden or no corridor is built.
std::vector<Ogre::Entity*> floorShadowCasters();

// Queues the shadows of the casters; returns the shadows queued.
int queueFloorShadows(Ogre::RenderQueue* queue);
