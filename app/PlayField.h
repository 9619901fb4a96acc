#pragma once
// The play field: the values that the current level's numbered floor fixes,
// the depth bounds that move with the camera, and the camera values of the
// level flow.

#include <OgreVector.h>

extern float gCorridorWidth;  // width of a floor tile (800)
extern float gSectionLength;  // depth of a floor tile (600 with the shipped mesh)
extern float gPlayHeight;     // height of the plane the ship and divers fly on
extern float gFieldXMin, gFieldXMax;
extern float gCameraXScale;   // the camera moves this far across while the ship crosses the corridor
extern float gHeroLineZ;      // depth of the ship's line on the level's numbered floor
extern float gShotMinX, gShotMaxX;
extern float gPowerupMinX, gPowerupMaxX;

// Depth bounds around the camera: the play field and the wider band beyond
// which objects are gone.
extern float gFieldZMin, gFieldZMax;
extern float gOuterZMin, gOuterZMax;

extern Ogre::Vector3 gCameraPos; // the camera's position as the play state last saw it
extern float gScrollTargetZ;     // camera depth at which an in-place advance stops
extern float gScrollSpeed;       // camera speed of the in-place advance, per tick
extern float gCameraXOffset;     // camera x when the ship is at x = 0

// The level intro's starting pose of the camera.
extern float gIntroCameraY;
extern float gIntroCameraZ;
extern float gIntroCameraPitch; // degrees about x

// Sets the field and outer bounds around the depth z.
void setFieldBoundsAround(float z);

// Sets the values a numbered floor fixes, from the floor's start depth and size.
void setPlayFieldFromFloor(float startZ, float width, float depth);

// The field, the camera's working values and the intro's start as a fresh
// start has them.
void resetPlayField();
