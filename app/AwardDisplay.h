#pragma once
// Display objects built once at world set-up: the award shield, the handles
// of the full-screen fade and the "area completed" plane.

#include <OgreQuaternion.h>

namespace Ogre {
class Overlay;
class TextureUnitState;
class SceneNode;
class Entity;
} // namespace Ogre

extern Ogre::Overlay* gFadeOverlay;              // "overlay_fade"
extern Ogre::TextureUnitState* gFadeUnit;        // unit 0 of the material "black"
extern Ogre::TextureUnitState* gCompletionPlaneUnit; // unit 0 of "area_completed"
extern Ogre::Entity* gCompletionPlaneEntity;
extern Ogre::SceneNode* gCompletionPlaneNode;    // 512 units wide; attached while shown

extern Ogre::SceneNode* gAwardShieldNode;
extern Ogre::Entity* gAwardShieldEntity;
extern Ogre::Quaternion gAwardShieldOrientation; // every turn of the shield is relative to it
extern float gAwardShieldFullScale;              // the scale at which the shield is 80 units wide

// Builds the shield, the fade handles and the completion plane; once, at
// world set-up, after the quad meshes.
void createAchievementDisplay();

// Fades a texture unit: its alpha becomes `alpha` times the texture's alpha.
void setUnitAlpha(Ogre::TextureUnitState* unit, float alpha);

// Whether the fade overlay is up, at any strength: what is drawn under it
// is dimmed or hidden, not yet shown as it is.
bool fadeOverScreen();
