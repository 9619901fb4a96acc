#pragma once
// Banking about a body's own z axis: the ship, the enemies and the bosses
// tilt into their sideways motion and level out again, one step per frame.

#include <algorithm>

// One step of `step` toward the bank limit `limit` (positive or negative);
// false when the angle stands at the limit already.
inline bool bankToward(float& angle, float limit, float step)
{
    if (angle == limit)
        return false;
    angle = limit > 0 ? std::min(angle + step, limit) : std::max(angle - step, limit);
    return true;
}

// One step of `step` back toward level, upward (toward positive angles) or
// downward; a bank on the far side of level snaps to level at once. False
// when the body is level already.
inline bool levelToward(float& angle, bool upward, float step)
{
    if (angle == 0)
        return false;
    angle = upward ? std::min(angle + step, 0.0f) : std::max(angle - step, 0.0f);
    return true;
}
