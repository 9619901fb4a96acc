/*
 * Builds, measures and tears down the corridor as scaled meshes hung under gRootNode. Building
 * runs along a z position that the caller owns: side tiles and walls only read it, while a floor
 * tile moves it past itself, so whatever stands beside a floor has to be made before that floor.
 * The pieces own their entity and node, the two global lists hold the pieces until they are
 * destroyed, and the wall bounds are read back from the walls in the list.
 */
#include "app/CorridorScenery.h"
#include "app/FloorPatches.h"
#include "app/LevelState.h"
#include "app/PlayField.h"
#include "app/TextConversion.h"
#include "app/World.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <limits>

std::vector<CCorridorSegment*> gSegments;
std::vector<CCorridorBarrier*> gBarriers;

namespace {

// Makes the entity and its node, scaled uniformly to `wantedWidth`; returns
// the scaled extents.
Ogre::Vector3 buildScaledPiece(const char* mesh, float wantedWidth, Ogre::Entity*& entity,
                               Ogre::SceneNode*& node)
{
    // The node hangs nowhere yet: the constructors place it first and then add it to gRootNode.
    // The width sets the factor for all three axes, so a mesh 1600 wide, asked to be 800, is
    // halved in height and depth too.
    entity = gSceneManager->createEntity(mesh);
    Ogre::Vector3 extent = entity->getBoundingBox().getSize();
    float scale = wantedWidth / extent.x;
    node = gSceneManager->createSceneNode();
    node->attachObject(entity);
    node->setScale(scale, scale, scale);
    return extent * scale;
}

void destroyPiece(Ogre::Entity* entity, Ogre::SceneNode* node)
{
    node->detachObject(entity);
    if (node->getParent() == gRootNode)
        gRootNode->removeChild(node);
    gSceneManager->destroyEntity(entity);
    gSceneManager->destroySceneNode(node);
}

} // namespace

CCorridorSegment::CCorridorSegment(int segmentIndex, float* runningZ)
    : index(segmentIndex)
{
    Ogre::Vector3 extent = buildScaledPiece(floorOutlineMesh().c_str(), 800, entity, node);
    entity->setCastShadows(false);
    width = extent.x;
    height = extent.y;
    depth = extent.z;
    // Must run before *runningZ moves on below, as the play field is set from the z where this
    // floor starts.
    if (index == gLevelInGroup)
        setPlayFieldFromFloor(*runningZ, width, depth);
    // In group 2, floor 3 gets "bg23", while the plain floor and both side tiles share
    // "bg_plane2".
    std::string material = index >= 1 ? "bg" + toString(gLevelGroup) + toString(index)
                                      : "bg_plane" + toString(gLevelGroup);
    entity->setMaterialName(material);

    // At a width of 800 the nodes stand at x = -400, 1200 and 400, one tile width apart.
    float x = index == SEGMENT_LEFT_TILE ? -0.5f * width
              : index == SEGMENT_RIGHT_TILE ? 1.5f * width
                                            : 0.5f * width;
    node->setPosition(x, 0, *runningZ + 0.5f * depth);
    if (index >= 0)
        *runningZ += depth;
    // The patch attaches itself to the tile's parent node, so the entity must already hang on it.
    attachFloorPatches(entity, index < 0);
    gRootNode->addChild(node);
}

CCorridorSegment::~CCorridorSegment()
{
    // The patch hangs on the same node and listens to the entity, so it has to go before both.
    detachFloorPatches(entity);
    destroyPiece(entity, node);
}

CCorridorBarrier::CCorridorBarrier(int barrierSide, float* runningZ)
    : side(barrierSide)
{
    Ogre::Vector3 extent = buildScaledPiece("barrier.mesh", 50, entity, node);
    // Walls, like floors, are what shadows fall on.
    entity->setCastShadows(false);
    width = extent.x;
    height = extent.y;
    depth = extent.z;
    entity->setMaterialName("barrier" + toString(gLevelGroup));
    drawBeforeFloor(entity);
    if (side == BARRIER_LEFT) {
        // At a width of 50 the node stands at x = -24, and at 824 for the right wall.
        node->setPosition(1 - 0.5f * width, 0.5f * height, *runningZ + 0.5f * depth);
    } else {
        node->setPosition(799 + 0.5f * width, 0.5f * height, *runningZ + 0.5f * depth);
        // The detailed side of the wall faces +x: the right wall turns it inward.
        node->yaw(Ogre::Degree(180));
    }
    gRootNode->addChild(node);
}

CCorridorBarrier::~CCorridorBarrier()
{
    destroyPiece(entity, node);
}

void buildCorridorSection(int numberedFloor, float* runningZ)
{
    // With tiles of depth D, this first group stands at z, the numbered floor moves it to z + D,
    // the second group stands there, and the plain floor leaves it at z + 2D for the next section.
    gSegments.push_back(new CCorridorSegment(SEGMENT_LEFT_TILE, runningZ));
    gSegments.push_back(new CCorridorSegment(SEGMENT_RIGHT_TILE, runningZ));
    gBarriers.push_back(new CCorridorBarrier(BARRIER_LEFT, runningZ));
    gBarriers.push_back(new CCorridorBarrier(BARRIER_RIGHT, runningZ));
    gSegments.push_back(new CCorridorSegment(numberedFloor, runningZ));
    gBarriers.push_back(new CCorridorBarrier(BARRIER_LEFT, runningZ));
    gBarriers.push_back(new CCorridorBarrier(BARRIER_RIGHT, runningZ));
    gSegments.push_back(new CCorridorSegment(SEGMENT_LEFT_TILE, runningZ));
    gSegments.push_back(new CCorridorSegment(SEGMENT_RIGHT_TILE, runningZ));
    gSegments.push_back(new CCorridorSegment(SEGMENT_PLAIN_FLOOR, runningZ));
}

void destroySegments()
{
    for (CCorridorSegment* segment : gSegments)
        delete segment;
    gSegments.clear();
}

void destroyBarriers()
{
    for (CCorridorBarrier* barrier : gBarriers)
        delete barrier;
    // An emptied list also tells the floor patches that there are no walls to measure.
    gBarriers.clear();
}

CWallBounds wallBounds()
{
    constexpr float LOWEST = std::numeric_limits<float>::lowest(), HIGHEST = std::numeric_limits<float>::max();
    // Each bound starts at the extreme that the first wall on its side replaces; with no walls
    // these extremes would be returned.
    CWallBounds walls{HIGHEST, LOWEST, HIGHEST, LOWEST, HIGHEST, LOWEST, HIGHEST};
    for (const CCorridorBarrier* barrier : gBarriers) {
        const Ogre::AxisAlignedBox& box = barrier->entity->getWorldBoundingBox(true);
        if (barrier->side == BARRIER_LEFT) {
            walls.leftOuterX = std::min(walls.leftOuterX, box.getMinimum().x);
            walls.leftInnerX = std::max(walls.leftInnerX, box.getMaximum().x);
        } else {
            walls.rightInnerX = std::min(walls.rightInnerX, box.getMinimum().x);
            walls.rightOuterX = std::max(walls.rightOuterX, box.getMaximum().x);
        }
        // Of walls of unequal height the lowest top counts, so that the bounds never claim more
        // height than every wall has.
        walls.topY = std::min(walls.topY, box.getMaximum().y);
        walls.nearZ = std::max(walls.nearZ, box.getMaximum().z);
        walls.farZ = std::min(walls.farZ, box.getMinimum().z);
    }
    return walls;
}
