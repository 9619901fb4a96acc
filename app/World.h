#pragma once
// The 3D world built once at start-up and kept to the end: scene manager,
// camera, viewport, main light, the common group's resources, the quad
// meshes made in code, the HUD handles and the tuning values that the game
// objects read.

namespace Ogre {
class SceneManager;
class Entity;
class SceneNode;
class Camera;
class Viewport;
class Light;
} // namespace Ogre

namespace Hud {
class Manager;
class LayerContainer;
class Layer;
class Caption;
} // namespace Hud

extern Ogre::SceneManager* gSceneManager;
extern Ogre::SceneNode* gRootNode;    // every game object's node hangs below it
extern Ogre::Camera* gCamera;         // "Camera": near clip 5, infinite far clip
extern Ogre::SceneNode* gCameraNode;  // carries the camera; move and turn this node
extern Ogre::Viewport* gViewport;     // the camera's viewport over the whole window
extern Ogre::Light* gMainLight;       // hidden until a level starts
extern Ogre::SceneNode* gMainLightNode;

extern float gHeroLaserSpeed;            // distance a shot of the ship moves per tick
extern float gFlashRange;                // start range of a flash light
extern float gFlashSpeed;                // growth speed of a flash light
extern float gLightAttenuationLinear;    // of the main light, the flash and shield lights
extern float gLightAttenuationQuadratic;

extern Hud::Manager* gHudManager;
// The HUD's screen over gViewport. The game only makes and takes down
// layers on it, so a container that is no screen can stand in for it where
// there is no viewport.
extern Hud::LayerContainer* gHudScreen;
extern Hud::Layer* gHudLayer;
extern Hud::Layer* gOverlayLayer; // the game-over picture's layer while it is shown
extern Hud::Caption* gScoreCaption;
extern Hud::Caption* gLivesCaption;

// Builds the world; called once, after the first resource set is loaded.
// Needs gRoot; without gWindow (a headless engine) there is no viewport and
// no HUD.
void buildWorld();

// What the world lays out for the window's size, at its build and again
// whenever the size changes: the camera's aspect from the viewport's actual
// size, and the HUD's captions at the window's bottom edge (gWindowHeight).
// Without a window (a headless engine) neither does anything.
void fitCameraToViewport();
void placeHudCaptions();

// Steps of buildWorld.
void createCamera();
void createMainLight();
void buildQuadMeshes();
void createMusicTracks(); // into an empty music table

// Loads the common group whole: the materials, pictures and meshes of the
// effects, bonuses, shields, debris, awards and fades, which would otherwise
// load in the middle of play, at their first use. Every level shares them,
// so the world loads them once and they stay to the end: no level build,
// teardown or return to the title loads or unloads them again. An engine
// without a render system has nothing to load.
void loadCommonResources();

// Puts an opaque entity in the queue group drawn before the main one, so
// that it is drawn before the floor: the renderer's depth test then skips
// the floor's pixels it hides instead of painting them over. Only for
// entities without transparent parts, which must blend over the floor.
void drawBeforeFloor(Ogre::Entity* entity);

// Detaches every node below gRootNode except the camera's and the main
// light's, which belong to the world rather than to a level.
void detachLevelNodes();
