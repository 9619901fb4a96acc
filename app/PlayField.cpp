/*
 * Holds the play field's shared values and the functions that set them. The starting values stand
 * both in the definitions and in resetPlayField, so a change to one needs the same change in the
 * other.
 */
#include "app/PlayField.h"

float gCorridorWidth = 800;
float gSectionLength = 600;
float gPlayHeight = 50;
float gFieldXMin = 0, gFieldXMax = 800;
float gCameraXScale = 70;
float gHeroLineZ = 0;
float gShotMinX = 8, gShotMaxX = 792;
float gPowerupMinX = 20, gPowerupMaxX = 780;

float gFieldZMin = 0, gFieldZMax = 0;
float gOuterZMin = 0, gOuterZMax = 0;

Ogre::Vector3 gCameraPos = Ogre::Vector3::ZERO;
float gScrollTargetZ = 0;
float gScrollSpeed = 0.5f;
float gCameraXOffset = 0;

float gIntroCameraY = 150;
float gIntroCameraZ = 0;
float gIntroCameraPitch = -65;

void setFieldBoundsAround(float z)
{
    // A z of 1000 gives a field from 700 to 1300 and an outer band from 600 to 1400.
    gFieldZMax = z + 300;
    gFieldZMin = z - 300;
    gOuterZMax = z + 400;
    gOuterZMin = z - 400;
}

void setPlayFieldFromFloor(float startZ, float width, float depth)
{
    gCorridorWidth = width;
    gSectionLength = depth;
    gPlayHeight = 50;
    gFieldXMin = 0;
    gFieldXMax = width;
    gCameraXScale = 70;
    // The ship's line lies 70 before the floor's far end: start 1200 and depth 600 give 1730.
    gHeroLineZ = startZ + depth - 70;
    gShotMinX = 8;
    gShotMaxX = width - 8;
    gPowerupMinX = 20;
    gPowerupMaxX = width - 20;
    // The other three depth bounds keep their values until setFieldBoundsAround sets all four.
    gFieldZMin = startZ - 300;
}

void resetPlayField()
{
    gCorridorWidth = 800;
    gSectionLength = 600;
    gPlayHeight = 50;
    gFieldXMin = 0;
    gFieldXMax = 800;
    gCameraXScale = 70;
    gHeroLineZ = 0;
    gShotMinX = 8;
    gShotMaxX = 792;
    gPowerupMinX = 20;
    gPowerupMaxX = 780;
    gFieldZMin = gFieldZMax = 0;
    gOuterZMin = gOuterZMax = 0;
    gCameraPos = Ogre::Vector3::ZERO;
    gScrollTargetZ = 0;
    gScrollSpeed = 0.5f;
    gCameraXOffset = 0;
    gIntroCameraY = 150;
    gIntroCameraZ = 0;
    gIntroCameraPitch = -65;
}
