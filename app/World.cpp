/*
 * Builds the scene step by step and leaves the results in globals. The state objects come first,
 * because the build itself uses the broadphase and the drawn-pose keeper; the tuning values and
 * the scene manager come next, since the camera, the main light and the quads are made from them.
 * The viewport decides the rest: without a window it stays null, the aspect is left alone and no
 * HUD is made. The two layout functions can run again for a new window size, and detachLevelNodes
 * strips the root node back to what the world owns.
 */
#include "app/World.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/DrawnPoses.h"
#include "app/FloorShadows.h"
#include "app/FloorView.h"
#include "app/Platform.h"
#include "app/ObjectPools.h"
#include "app/ReinforcementSequences.h"
#include "app/StateObjects.h"
#include "objects/CollisionBroadphase.h"
#include "objects/Explosion.h"
#include "objects/Laser.h"
#include "resources/MipmappedTextures.h"
#include "audio/Sound.h"
#include "hud/Caption.h"
#include "hud/Layer.h"
#include "hud/Manager.h"
#include "hud/Screen.h"
#include "audio/SoundTables.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreManualObject.h>
#include <OgreMeshManager.h>
#include <OgreRenderQueue.h>
#include <Overlay/OgreOverlaySystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

Ogre::SceneManager* gSceneManager = nullptr;
Ogre::SceneNode* gRootNode = nullptr;
Ogre::Camera* gCamera = nullptr;
Ogre::SceneNode* gCameraNode = nullptr;
Ogre::Viewport* gViewport = nullptr;
Ogre::Light* gMainLight = nullptr;
Ogre::SceneNode* gMainLightNode = nullptr;

float gHeroLaserSpeed = 0;
float gFlashRange = 0;
float gFlashSpeed = 0;
float gLightAttenuationLinear = 0;
float gLightAttenuationQuadratic = 0;

Hud::Manager* gHudManager = nullptr;
Hud::LayerContainer* gHudScreen = nullptr;
Hud::Layer* gHudLayer = nullptr;
Hud::Layer* gOverlayLayer = nullptr;
Hud::Caption* gScoreCaption = nullptr;
Hud::Caption* gLivesCaption = nullptr;

namespace {

// Must run before createMainLight, which reads the two attenuation values; until then they are 0.
void writeTuningValues()
{
    gHeroLaserSpeed = 30.0f;
    gFlashRange = 400.0f;
    gLightAttenuationLinear = 0.014f;
    gLightAttenuationQuadratic = 0.0007f;
    gFlashSpeed = 40.0f;
}

void createSceneManager()
{
    gSceneManager = gRoot->createSceneManager("OctreeSceneManager", Ogre::BLANKSTRING);
    gRootNode = gSceneManager->getRootSceneNode();
    // No shadow technique of the engine's: every light of one would draw the
    // whole scene again. The main light's shadows are the floor shadows.
    // Overlays (the fade) are drawn only through a registered overlay system.
    if (gOverlaySystem)
        gSceneManager->addRenderQueueListener(gOverlaySystem);
}

// The corner order is tied to the uv table and the index list in buildQuad: a quad listed in
// another order would show its picture turned or face the wrong way.
struct QuadCorners {
    const char* name;
    Ogre::Vector3 corner[4]; // texture coordinates (0,0), (1,0), (0,1), (1,1)
};

// Gathers four vertices and six indices in a manual object, then converts it to a mesh of the same
// name, by which entities can be made from it.
void buildQuad(const QuadCorners& quad)
{
    static const Ogre::Vector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Ogre::ManualObject* object = gSceneManager->createManualObject(quad.name);
    object->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST,
                  Ogre::RGN_DEFAULT);
    for (int i = 0; i < 4; ++i) {
        object->position(quad.corner[i]);
        object->textureCoord(uv[i]);
    }
    // Both triangles turn counter-clockwise seen from the face side (+y or +z).
    object->index(0);
    object->index(3);
    object->index(1);
    // The second triangle, 0-2-3, shares the diagonal 0-3 with the first. In Rect11_XY it runs
    // (-1, 1), (-1, -1), (1, -1), which is counter-clockwise seen from +z.
    object->index(0);
    object->index(2);
    object->index(3);
    object->end();
    object->convertToMesh(quad.name, Ogre::RGN_DEFAULT);
}

// Needs gViewport, so it runs only after createCamera has made one. The atlas is loaded before the
// screen that names it, and the captions start at (0, 0) until placeHudCaptions moves them.
void createHud()
{
    gHudManager = OGRE_NEW Hud::Manager();
    gHudManager->loadAtlas("hud", Ogre::RGN_DEFAULT);
    gHudScreen = gHudManager->createScreen(gViewport, "hud");
    gHudLayer = gHudScreen->createLayer(0);
    gScoreCaption = gHudLayer->createCaption(14, 0, 0, "");
    gScoreCaption->setWidth(440);
    gScoreCaption->setHeight(14);
    gLivesCaption = gHudLayer->createCaption(14, 0, 0, "");
    gLivesCaption->setWidth(60);
    gLivesCaption->setHeight(14);
    placeHudCaptions();
}

} // namespace

// Score and lives at the bottom left: the score in a box 440 wide whose
// top is 38 pixels above the window's bottom edge, the lives below it.
void placeHudCaptions()
{
    // createHud makes both captions before it calls this, so testing one of them covers the other.
    if (!gScoreCaption)
        return;
    // In a window 600 high the score's box runs from 562 to 576 and the lives' box from 581 to
    // 595, which leaves 5 pixels below it.
    gScoreCaption->setPosition(2, gWindowHeight - 38);
    gLivesCaption->setPosition(2, gWindowHeight - 19);
}

// The actual sizes are integers: divide as reals, or 4:3 becomes 1.
void fitCameraToViewport()
{
    if (gViewport)
        gCamera->setAspectRatio(Ogre::Real(gViewport->getActualWidth())
                                / Ogre::Real(gViewport->getActualHeight()));
}

void createCamera()
{
    gCamera = gSceneManager->createCamera("Camera");
    // To OGRE a far distance of 0 means no far plane at all.
    gCamera->setFarClipDistance(0);
    gCamera->setNearClipDistance(5);
    gCameraNode = gRootNode->createChildSceneNode();
    gCameraNode->attachObject(gCamera);
    // The camera and its node exist even without a window; only the viewport and the aspect depend
    // on one.
    if (!gWindow)
        return;
    gViewport = gWindow->addViewport(gCamera, 0, 0, 0, 1, 1);
    gViewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    // The floor shadows mark in the stencil where they have darkened.
    gViewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL);
    fitCameraToViewport();
}

void createMainLight()
{
    gMainLight = gSceneManager->createLight();
    gMainLight->setType(Ogre::Light::LT_POINT);
    gMainLight->setDiffuseColour(1, 1, 1);
    gMainLight->setSpecularColour(1, 1, 1);
    // Range, then the constant, linear and quadratic factors. At distance 100 the divisor is 1 +
    // 1.4 + 7 = 9.4, so about a ninth of the light is left.
    gMainLight->setAttenuation(1600, 1.0f, gLightAttenuationLinear, gLightAttenuationQuadratic);
    gMainLight->resetShadowFarDistance();
    gMainLight->setVisible(false);
    gMainLightNode = gRootNode->createChildSceneNode();
    gMainLightNode->attachObject(gMainLight);
}

// The level tracks in turn, then the boss track after them, not counted.
void createMusicTracks()
{
    gMusicCount = 0;
    for (const char* track : {"m3.oo", "m2.oo", "m1.oo"})
        gMusicTable[gMusicCount++] = new CSound(track);
    // The count stays at 3 while the boss track sits at index 3, so a choice below gMusicCount
    // does not reach it. The table needs room for one entry more than the count.
    gMusicTable[gMusicCount] = new CSound("boss.oo");
}

void buildQuadMeshes()
{
    // Each quad is centred on the origin, so scaling its node keeps it in place. Rect43_XZ
    // measures 2 by 1.5, which is 4:3, and Rect12_XZ measures 1 by 2.
    static const QuadCorners quads[] = {
        {"Rect43_XZ", {{-1, 0, -0.75f}, {1, 0, -0.75f}, {-1, 0, 0.75f}, {1, 0, 0.75f}}},
        {"Rect11_XY", {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}},
        {"Rect11_XZ", {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}},
        {"Rect12_XZ", {{-0.5f, 0, -1}, {0.5f, 0, -1}, {-0.5f, 0, 1}, {0.5f, 0, 1}}},
    };
    for (const QuadCorners& quad : quads)
        buildQuad(quad);
}

void loadCommonResources()
{
    if (!gRoot->getRenderSystem())
        return;
    loadMipmappedTextures("Common");
    Ogre::ResourceGroupManager::getSingleton().loadResourceGroup("Common");
}

void drawBeforeFloor(Ogre::Entity* entity)
{
    entity->setRenderQueueGroup(Ogre::RENDER_QUEUE_MAIN - 1);
}

void detachLevelNodes()
{
    // This only detaches the nodes and destroys none of them. The camera's and the light's nodes
    // lose their parent too, so they can be added again below.
    gRootNode->removeAllChildren();
    gRootNode->addChild(gCameraNode);
    gRootNode->addChild(gMainLightNode);
}

void buildWorld()
{
    returnLargeBlocksWhenFreed();
    createStateObjects();
    // Uses the broadphase that createStateObjects has just made.
    gCollisionBroadphase->build(800, 600);
    CTheLaser::initShared();
    // Every level starts without a known sequence; a list still held is freed.
    for (auto& sequence : gReinforcementSequences)
        sequence.reset();
    writeTuningValues();
    // Set ahead of the quads and the common group, so that the bounds of their meshes get no extra
    // margin.
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    createSceneManager();
    createCamera();
    createFloorView();
    createMainLight();
    createFloorShadows();
    buildQuadMeshes();
    loadCommonResources();
    createObjectPools();
    CTheParticle::initShared();
    createAchievementDisplay();
    createMusicTracks();
    gRoot->addFrameListener(gDrawnPoses);
    // A null viewport means that there is no window to draw a HUD on.
    if (gViewport)
        createHud();
}
