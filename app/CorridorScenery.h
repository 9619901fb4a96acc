#pragma once
// The corridor under the play field: floor and side tiles of "bg11.mesh",
// drawn as its outline with patches of its cells (FloorPatches.h), and wall
// pieces of "barrier.mesh", rebuilt for every level.

#include <vector>

namespace Ogre {
class SceneNode;
class Entity;
} // namespace Ogre

constexpr int SEGMENT_LEFT_TILE = -1;
constexpr int SEGMENT_RIGHT_TILE = -2;
constexpr int SEGMENT_PLAIN_FLOOR = 0;
constexpr int BARRIER_LEFT = -1;
constexpr int BARRIER_RIGHT = -2;

// A floor or side tile. Index -1 and -2 are the side tiles, 0 a plain floor,
// 1 to 10 the numbered floor of that position in the level group.
class CCorridorSegment {
public:
    // Builds and places the tile at *runningZ; a floor tile moves it on.
    CCorridorSegment(int segmentIndex, float* runningZ);
    ~CCorridorSegment();

    int index;
    float width = 0, height = 0, depth = 0;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
};

// A wall piece standing just outside x = 1 (side -1) or x = 799 (side -2).
class CCorridorBarrier {
public:
    CCorridorBarrier(int barrierSide, float* runningZ);
    ~CCorridorBarrier();

    int side;
    float width = 0, height = 0, depth = 0;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
};

extern std::vector<CCorridorSegment*> gSegments; // in creation order
extern std::vector<CCorridorBarrier*> gBarriers;

// Builds one section from *runningZ: the numbered floor, then a plain floor,
// with side tiles and walls beside both.
void buildCorridorSection(int numberedFloor, float* runningZ);

void destroySegments();
void destroyBarriers();

// Where the walls stand, in the world: the outer and the inner x of the
// left and the right wall, their top and their ends along the corridor.
// Each wall's outer face is solid from the floor to its top.
struct CWallBounds {
    float leftOuterX, leftInnerX, rightInnerX, rightOuterX, topY, nearZ, farZ;
};

// Of the walls built now; gBarriers must not be empty.
CWallBounds wallBounds();
