#pragma once
// The title scene behind the title menus: a floor of tiles, three screens
// side by side (main menu, credits, instructions), the logo with its light
// and badge, the instruction pages and the credits plane, and the lights
// around the camera. CMainMenu builds it and pans its camera.

#include <OgreVector.h>

#include <string>

namespace Ogre {
class Entity;
class SceneNode;
} // namespace Ogre

// One floor tile of "bg11.mesh", scaled to 800 wide.
class CMenuBackgroundTile {
public:
    CMenuBackgroundTile(const std::string& material, int row, int column);
    ~CMenuBackgroundTile();
    CMenuBackgroundTile(const CMenuBackgroundTile&) = delete;
    CMenuBackgroundTile& operator=(const CMenuBackgroundTile&) = delete;

    float width = 0;
    float depth = 0;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
};

// The title camera: a pan runs; its position without the idle sway's
// offset; the sway's current height offset.
extern bool gMenuPanActive;
extern Ogre::Vector3 gMenuCameraPos;
extern float gMenuSwayOffset;

// No pan running, the title camera's working values at zero.
void resetMenuScene();
