#include "app/FloorShadows.h"

#include <gtest/gtest.h>

// A point of a caster lands where the ray from the light through it meets
// the floor, above the light's foot or far to its side alike.
TEST(FloorShadows, ProjectionPutsEachPointOnTheFloorAlongTheLightsRay)
{
    struct Case {
        Ogre::Vector3 light, point;
        float floorY;
    };
    const Case cases[] = {
        {{400, 500, -300}, {400, 50, -300}, 0},    // straight below the light
        {{600, 500, -900}, {100, 50, -200}, 0},    // far to the side
        {{600, 500, -900}, {350, 120, -650}, 2.5f}, // a raised floor
        {{0, 300, 0}, {-80, 299, 40}, 0},           // just below the light
    };
    for (const Case& c : cases) {
        Ogre::Vector3 landed = floorProjection(c.light, c.floorY) * c.point;
        EXPECT_NEAR(landed.y, c.floorY, 1e-3f) << c.point;
        Ogre::Vector3 along = (c.point - c.light).normalisedCopy();
        Ogre::Vector3 reached = (landed - c.light).normalisedCopy();
        EXPECT_NEAR(along.dotProduct(reached), 1, 1e-5f) << c.point << " lands on the ray, beyond the point";
        EXPECT_GE((landed - c.light).length(), (c.point - c.light).length()) << c.point;
    }
}
