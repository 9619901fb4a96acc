/*
 * Plain yaw arithmetic in degrees without shared state; a result of shorterTurn can leave 0 to
 * 360, so it needs wrapYaw before it is compared again.
 */
#include "objects/Aim.h"

#include <OgreMath.h>

#include <cmath>

float wrapYaw(float yaw)
{
    if (yaw < 0)
        return yaw + 360;
    if (yaw > 360)
        return yaw - 360;
    return yaw;
}

float yawToward(float x, float z, float toX, float toZ)
{
    float dx = toX - x;
    float dz = toZ - z;
    float distance = std::sqrt(dx * dx + dz * dz);
    if (distance == 0)
        return 0;
    float a = Ogre::Math::ASin(dz / distance).valueDegrees();
    // Straight ahead at +z, a is 90 and both branches give 180.
    return dx > 0 ? 270 - a : a + 90;
}

float shorterTurn(float target, float current)
{
    if (target > 270 && current < 135)
        return target - 360;
    if (target < 90 && current > 225)
        return target + 360;
    if (target < 135 && current > 270)
        return target + 360;
    return target;
}
