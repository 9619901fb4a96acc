/*
 * Builds the title scene, moves the camera over it and takes it down again. buildScene does its
 * work only in title mode: it lays the tiles, hangs the logo, badge and lights, places the camera
 * and works out screenX. buildPlanes reads screenX, so it has to come after that. panToScreen only
 * records a pan; updatePan then moves the camera a step per call and, on arrival, shows the form
 * of the screen reached. The camera, the scene manager and the gMenu values are globals shared
 * with code beyond this scene.
 */
#include "menu/MenuScene.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/GameTime.h"
#include "app/LevelFlowSteps.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "menu/MainMenu.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

bool gMenuPanActive = false;
Ogre::Vector3 gMenuCameraPos = Ogre::Vector3::ZERO;
float gMenuSwayOffset = 0;

namespace {

constexpr float WORLD_WIDTH = 800;        // of a tile, the logo and the planes
constexpr float CAMERA_HEIGHT = 1000;
constexpr float PAN_RISE = 600;
constexpr float LIGHT_LINEAR = 0.022f;
constexpr float LIGHT_QUADRATIC = 0.0019f;
const Ogre::Vector3 BACK_LIGHT_POSITION(4800, 600, 300);
// Where the logo's light sits in the logo's own space (its box as the
// engine reports it before the first frame, lifted by 200).
const Ogre::Vector3 LOGO_LIGHT_OFFSET(0.75f, 201, 0);
const Ogre::Vector3 LOGO_START(-200, 1200, 750);
const Ogre::Vector3 BADGE_OFFSET(360, 20, 60);
constexpr float BADGE_SIZE = 300;
constexpr float PAGE_WAIT_HEIGHT = 2000, PAGE_WAIT_DEPTH = -1000;
// The planes lie centred under the camera, which stands over the middle of
// the 600-deep tiles: off centre, their last lines slid under the bar at
// the bottom of the window.
constexpr float CREDITS_HEIGHT = 350, CREDITS_DEPTH = 300;

// The quadratic ease-in-out from b by c over d ticks, at tick t.
float ease(float t, float b, float c, float d)
{
    // The time goes in as half durations: 0 at the start, 1 in the middle, 2 at the end.
    return b + easeInOut(t / (d / 2), c);
}

float xExtent(const Ogre::AxisAlignedBox& box)
{
    return box.getMaximum().x - box.getMinimum().x;
}

// A null diffuse leaves the engine's own default colour. The light comes back unattached: the
// caller hangs it on a node and later destroys it.
Ogre::Light* makeLight(float range, const Ogre::ColourValue* diffuse, const Ogre::ColourValue& specular)
{
    Ogre::Light* light = gSceneManager->createLight();
    light->setType(Ogre::Light::LT_POINT);
    light->setAttenuation(range, 1.0f, LIGHT_LINEAR, LIGHT_QUADRATIC);
    if (diffuse)
        light->setDiffuseColour(*diffuse);
    light->setSpecularColour(specular);
    return light;
}

// Each plane is a new entity of the same mesh, so a scale worked out from one fits them all. The
// caller attaches and destroys it.
Ogre::Entity* makePlane(const std::string& material)
{
    Ogre::Entity* entity = gSceneManager->createEntity("Rect43_XZ");
    entity->setCastShadows(false);
    entity->setMaterialName(material);
    return entity;
}

} // namespace

CMenuBackgroundTile::CMenuBackgroundTile(const std::string& material, int row, int column)
{
    node = gSceneManager->createSceneNode();
    entity = gSceneManager->createEntity("bg11.mesh");
    entity->setMaterialName(material);
    node->attachObject(entity);
    gRootNode->addChild(node);
    const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
    // One factor for all three axes keeps the mesh's proportions: x comes out 800 wide, and the
    // depth follows from the mesh.
    const float scale = WORLD_WIDTH / xExtent(box);
    width = xExtent(box) * scale;
    depth = (box.getMaximum().z - box.getMinimum().z) * scale;
    node->setScale(scale, scale, scale);
    // The half tile puts the near corner of row 0, column 0 at the origin. With a width of 800,
    // column 0 is centred at x 400 and column 2 at 400 + 1600 = 2000; row and column -1 lie on the
    // negative side.
    node->setPosition(width * 0.5f + width * float(column), 0, depth * 0.5f + depth * float(row));
}

// Needs the scene manager and root node still alive. The entity comes off the node before either
// is destroyed.
CMenuBackgroundTile::~CMenuBackgroundTile()
{
    node->detachObject(entity);
    gRootNode->removeChild(node);
    gSceneManager->destroyEntity(entity);
    gSceneManager->destroySceneNode(node);
}

// Keeps the light at a fixed offset from the camera in x and z, but at a constant height, so it
// does not climb with a pan.
void CMainMenu::placeKeyLight(float cameraX, float cameraZ)
{
    keyLightNode->setPosition(cameraX + 300, 500, cameraZ - 200);
}

void CMainMenu::buildScene()
{
    // In the other modes the scene pointers stay null. tearDownScene uses them unchecked, so it is
    // only for a menu whose scene and planes were built.
    if (mode != MENU_TITLE)
        return;
    // Three rows of seven tiles. The camera stops over columns 0, 2 and 4 of row 0; the other
    // tiles fill the view around them and along the way between.
    for (int row = -1; row <= 1; ++row) {
        for (int column = -1; column <= 5; ++column) {
            const char* material = row != 0 ? "plane2_bg_mat"
                                   : (column == 2 || column == 4) ? "plane_bg_mat"
                                                                  : "mainmenu_bg_mat";
            backgroundTiles.push_back(new CMenuBackgroundTile(material, row, column));
        }
    }
    // The tiles share one mesh and scale, so the first one's size holds for the whole floor.
    const float w = backgroundTiles.front()->width;
    const float d = backgroundTiles.front()->depth;

    backLight = makeLight(500, nullptr, Ogre::ColourValue::White);
    backLightNode = gRootNode->createChildSceneNode(BACK_LIGHT_POSITION);
    backLightNode->attachObject(backLight);

    logoEntity = gSceneManager->createEntity("logo.mesh");
    logoEntity->setMaterialName("logo_mat");

    const Ogre::ColourValue green(0, 1, 0);
    logoLight = makeLight(700, &green, green);
    logoNode = gRootNode->createChildSceneNode();
    // As a child of the logo's node the light follows the logo's moves and turns, and its offset
    // is scaled by logoScale too.
    logoLightNode = logoNode->createChildSceneNode(LOGO_LIGHT_OFFSET);
    logoLightNode->attachObject(logoLight);

    keyLight = makeLight(900, &Ogre::ColourValue::White, Ogre::ColourValue::White);
    keyLightNode = gRootNode->createChildSceneNode();
    keyLightNode->attachObject(keyLight);

    logoScale = WORLD_WIDTH / xExtent(logoEntity->getBoundingBox());
    logoNode->setScale(logoScale, logoScale, logoScale);
    // Both turns are about the node's own axes, so their order matters: swapping them would leave
    // the logo at another angle.
    logoNode->pitch(Ogre::Degree(-10));
    logoNode->roll(Ogre::Degree(90));
    logoNode->setPosition(LOGO_START);
    logoNode->attachObject(logoEntity);

    billboardSet = gSceneManager->createBillboardSet(20);
    billboardSet->setMaterialName("two");
    billboard = billboardSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue(1, 1, 1, 0));
    billboardAlpha = 0;
    billboardNode = gSceneManager->createSceneNode();
    billboardNode->attachObject(billboardSet);
    // The badge hangs from the logo's node and inherits its scale, so size and offset are divided
    // by logoScale first. With a logoScale of 2 and a set 100 wide, the factor is 300 / 100 / 2 =
    // 1.5, which the parent doubles to 3, giving 300 in the world.
    const float badgeScale = BADGE_SIZE / xExtent(billboardSet->getBoundingBox()) / logoScale;
    billboardNode->setScale(badgeScale, badgeScale, badgeScale);
    billboardNode->setPosition(BADGE_OFFSET / logoScale);
    logoNode->addChild(billboardNode);

    gCameraNode->setPosition(w / 2, CAMERA_HEIGHT, d / 2);
    placeKeyLight(w / 2, d / 2);
    // A camera looks along -z by itself; a quarter turn back about x points it straight down at
    // the floor.
    gMenuCameraOrientation = Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X);
    gCameraNode->setOrientation(gMenuCameraOrientation);

    const int fromBlack = FADE_TO_TITLE;
    lastActivity = startActivity(ACT_FADE_IN, -1, 3, &fromBlack);
    gSceneManager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1));
    currentScreen = targetScreen = SCREEN_TITLE;
    if (gProfileChosen)
        startEvent(ACT_MENU_CAMERA_SWAY);
    // The screens stand two tiles apart, over columns 0, 2 and 4: with w at 800 their centres are
    // 400, 2000 and 3600.
    screenX[0] = w * 0.5f;
    screenX[1] = w * 0.5f + 2 * w;
    screenX[2] = w * 0.5f + 4 * w;
    gMenuPanActive = false;
}

void CMainMenu::buildPlanes()
{
    // currentPage counts from 1 and the materials from 0, so page 1 gives the planes materials 0
    // and 1, the current page and the next. With four materials, currentPage may be 3 at most
    // here.
    pageEntities[0] = makePlane(pageMaterials[currentPage - 1]);
    pageEntities[1] = makePlane(pageMaterials[currentPage]);
    const float scale = WORLD_WIDTH / xExtent(pageEntities[0]->getBoundingBox());
    for (int i = 0; i < 2; ++i) {
        pageNodes[i] = gSceneManager->createSceneNode();
        pageNodes[i]->attachObject(pageEntities[i]);
        pageNodes[i]->setScale(scale, scale, scale);
        // The pages wait above the camera, which looks down and reaches 1600 at the top of a pan,
        // so they stay out of view at 2000.
        pageNodes[i]->setPosition(screenX[SCREEN_INSTRUCTIONS - 1], PAGE_WAIT_HEIGHT, PAGE_WAIT_DEPTH);
        gRootNode->addChild(pageNodes[i]);
    }
    frontPageNode = -1;

    creditsEntity = makePlane("credits");
    creditsNode = gSceneManager->createSceneNode();
    creditsNode->attachObject(creditsEntity);
    const float creditsScale = WORLD_WIDTH / xExtent(creditsEntity->getBoundingBox());
    creditsNode->setScale(creditsScale, creditsScale, creditsScale);
    creditsNode->setPosition(screenX[SCREEN_CREDITS - 1], CREDITS_HEIGHT, CREDITS_DEPTH);
    gRootNode->addChild(creditsNode);
}

// Runs once per built scene, as the pointers are not reset. Objects come off their nodes before
// they are destroyed, and the logo's child nodes go before the logo's own node.
void CMainMenu::tearDownScene()
{
    backLightNode->detachObject(backLight);
    logoLightNode->detachObject(logoLight);
    logoNode->detachObject(logoEntity);
    billboardNode->detachObject(billboardSet);
    keyLightNode->detachObject(keyLight);
    gSceneManager->destroyLight(backLight);
    gSceneManager->destroyLight(logoLight);
    gSceneManager->destroyLight(keyLight);
    gSceneManager->destroyBillboardSet(billboardSet);
    logoNode->removeChild(billboardNode);
    gSceneManager->destroySceneNode(billboardNode);
    gSceneManager->destroySceneNode(logoLightNode);
    gRootNode->removeChild(logoNode);
    gSceneManager->destroySceneNode(logoNode);
    gSceneManager->destroyEntity(logoEntity);
    gRootNode->removeChild(backLightNode);
    gSceneManager->destroySceneNode(backLightNode);
    gRootNode->removeChild(keyLightNode);
    gSceneManager->destroySceneNode(keyLightNode);
    for (int i = 0; i < 2; ++i) {
        gRootNode->removeChild(pageNodes[i]);
        pageNodes[i]->detachObject(pageEntities[i]);
        gSceneManager->destroyEntity(pageEntities[i]);
        gSceneManager->destroySceneNode(pageNodes[i]);
    }
    creditsNode->detachObject(creditsEntity);
    gSceneManager->destroyEntity(creditsEntity);
    gRootNode->removeChild(creditsNode);
    gSceneManager->destroySceneNode(creditsNode);
    // Each tile takes its own node and entity out of the scene; clearing the list then drops the
    // dead pointers.
    for (CMenuBackgroundTile* tile : backgroundTiles)
        delete tile;
    backgroundTiles.clear();
}

void CMainMenu::panToScreen(int screen)
{
    // A request during a pan is dropped, not queued, and asking for the current screen shows no
    // form again.
    if (gMenuPanActive || screen == currentScreen)
        return;
    targetScreen = screen;
    const Ogre::Vector3 camera = gCameraNode->getPosition();
    if (screen >= SCREEN_TITLE && screen <= SCREEN_INSTRUCTIONS)
        panDistanceX = screenX[screen - 1] - camera.x;
    // The height is the fixed one, not the camera's, so a sway offset of the moment does not
    // become part of the path.
    panStart = Ogre::Vector3(camera.x, CAMERA_HEIGHT, camera.z);
    panRise = PAN_RISE;
    panTopY = CAMERA_HEIGHT + PAN_RISE;
    panElapsed = panRiseElapsed = panFallElapsed = 0;
    gMenuPanActive = true;
    // Counted in ticks, as are the elapsed times, which grow by gSpeedFactor per step.
    panDuration = gTicksPerSecond;
}

void CMainMenu::updatePan()
{
    if (mode != MENU_TITLE || !gMenuPanActive)
        return;
    const float duration = panDuration;
    const float x0 = panStart.x, z0 = panStart.z;
    // The last eased step may stop short of the goal, so the end position is set outright, along
    // with the middle of the tile row in z.
    if (panElapsed > duration) {
        const float x = x0 + panDistanceX;
        const float z = backgroundTiles.front()->depth / 2;
        gCameraNode->setPosition(x, CAMERA_HEIGHT + gMenuSwayOffset, z);
        gMenuCameraPos = Ogre::Vector3(x, CAMERA_HEIGHT, z);
        placeKeyLight(x, z);
        gMenuPanActive = false;
        currentScreen = targetScreen;
        if (currentScreen == SCREEN_TITLE)
            showMainMenuForm();
        else if (currentScreen == SCREEN_INSTRUCTIONS)
            showInstructionsForm();
        else
            showBackForm();
        return;
    }
    // The height rises in the first half and falls back in the second, each with its own clock
    // from 0. With a duration of 60, the rise is at 1000 at tick 0 and 1300 at tick 15, and the
    // fall starts from 1600 at tick 30. Meanwhile x runs a single ease over all 60 ticks.
    if (panElapsed < duration / 2) {
        panY = ease(panRiseElapsed, CAMERA_HEIGHT, panRise, duration / 2);
        panRiseElapsed += gSpeedFactor;
    } else {
        panY = ease(panFallElapsed, panTopY, -panRise, duration / 2);
        panFallElapsed += gSpeedFactor;
    }
    const float x = ease(panElapsed, x0, panDistanceX, duration);
    gCameraNode->setPosition(x, panY + gMenuSwayOffset, z0);
    const Ogre::Vector3 camera = gCameraNode->getPosition();
    // Takes panY and not the camera's height, which has the sway in it; otherwise the offset would
    // be counted twice by code that adds it again.
    gMenuCameraPos = Ogre::Vector3(camera.x, panY, camera.z);
    placeKeyLight(camera.x, camera.z);
    panElapsed += gSpeedFactor;
}

void resetMenuScene()
{
    gMenuPanActive = false;
    gMenuCameraPos = Ogre::Vector3::ZERO;
    gMenuSwayOffset = 0;
}
