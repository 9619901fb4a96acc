#pragma once
// The corridor's tiles drawn with few triangles. A tile of the floor's mesh
// has its 20 x 15 cells for its per-vertex lighting alone, and a software
// renderer pays for every block of pixels along every triangle's edges.
// The main light, high above, changes by less than a level from one cell
// to the next; a flash or the shield's light near the floor lights a glow
// whose look the cells make.
//
// So each tile is drawn as its mesh's outline, two triangles lit by the
// main light alone. Where another light adds half a level or more to one
// of the tile's vertices, the tile's own triangles around that vertex are
// drawn again as a patch, just nearer the camera than the outline, lit by
// every light that reaches the tile: those pixels are the ones the cells
// give. Of a side tile that the view hides behind its wall (FloorView.h),
// its own triangles are drawn where it may show: beyond the line that the
// view leaves visible, and under the wall at the tile's two ends, where
// the seams between the wall's pieces let the floor through.

#include <string>

namespace Ogre {
class Entity;
} // namespace Ogre

// The name of the floor's outline mesh, made from "bg11.mesh" on first use
// and kept to the end, like the floor's mesh itself.
const std::string& floorOutlineMesh();

// Gives a tile, an entity of floorOutlineMesh() attached to its own node,
// its light and its patches; `sideTile` for a tile beyond a wall.
void attachFloorPatches(Ogre::Entity* tile, bool sideTile);

// Before the tile's entity is destroyed.
void detachFloorPatches(Ogre::Entity* tile);

// The triangles that the tile's patch draws now, 0 when none; for tests.
int floorPatchTriangles(const Ogre::Entity* tile);
