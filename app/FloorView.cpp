#include "app/FloorView.h"
#include "app/CorridorScenery.h"
#include "app/FloorShadows.h"
#include "app/World.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <algorithm>
#include <limits>

namespace {

// How far a camera that looks straight down may turn from it: its own
// rounding, not a turn that moves a pixel.
constexpr float STRAIGHT = 1e-5f;

bool looksStraightDown(const Ogre::Camera& camera)
{
    return camera.getDerivedDirection().y <= -1 + STRAIGHT && camera.getDerivedRight().x >= 1 - STRAIGHT;
}

// Seen from straight above, from between the walls and above them, the
// rays that pass over a wall's outer top edge meet the floor along a line.
void chooseSideTiles(const Ogre::Camera& camera, CFloorView& view)
{
    if (gBarriers.empty())
        return;
    CWallBounds walls = wallBounds();
    Ogre::Vector3 eye = camera.getDerivedPosition();
    if (eye.y <= walls.topY || eye.x <= walls.leftOuterX || eye.x >= walls.rightOuterX || eye.z < walls.farZ
        || eye.z > walls.nearZ)
        return;
    float reach = (eye.y - floorSurfaceY()) / (eye.y - walls.topY);
    view.sideTilesWhole = false;
    view.leftShowsBelowX = eye.x + (walls.leftOuterX - eye.x) * reach;
    view.rightShowsAboveX = eye.x + (walls.rightOuterX - eye.x) * reach;
}

// Each texture unit of the floor tiles' materials, with its tile.
template <class Visit>
void forEachFloorUnit(Visit visit)
{
    for (const CCorridorSegment* segment : gSegments)
        for (const Ogre::SubEntity* part : segment->entity->getSubEntities())
            for (Ogre::Pass* pass : part->getMaterial()->getBestTechnique()->getPasses())
                for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                    visit(*segment, *unit);
}

// The smallest stretch of floor that a texel of a floor tile covers; 0
// while a tile's texture is not loaded.
float smallestTexel()
{
    float texel = std::numeric_limits<float>::max();
    bool loaded = true;
    forEachFloorUnit([&](const CCorridorSegment& segment, const Ogre::TextureUnitState& unit) {
        const Ogre::TexturePtr& texture = unit._getTexturePtr();
        if (!texture || texture->getWidth() == 0 || texture->getHeight() == 0)
            loaded = false;
        else
            texel = std::min({texel, segment.width / float(texture->getWidth()),
                              segment.depth / float(texture->getHeight())});
    });
    return loaded ? texel : 0;
}

// Seen from straight above, a pixel covers the same stretch of floor
// everywhere: the floor's distance over the focal length in pixels.
void chooseMipLevels(const Ogre::Camera& camera, const Ogre::Viewport& viewport, CFloorView& view)
{
    if (gSegments.empty())
        return;
    float height = camera.getDerivedPosition().y - floorSurfaceY();
    const Ogre::Matrix4& projection = camera.getProjectionMatrix();
    float pixel = std::max(2 * height / (projection[0][0] * float(viewport.getActualWidth())),
                           2 * height / (projection[1][1] * float(viewport.getActualHeight())));
    view.mipLevels = height <= 0 || pixel > smallestTexel();
}

void sampleFloor(bool mipLevels)
{
    Ogre::FilterOptions mip =
        mipLevels ? Ogre::MaterialManager::getSingleton().getDefaultTextureFiltering(Ogre::FT_MIP) : Ogre::FO_NONE;
    forEachFloorUnit([mip](const CCorridorSegment&, Ogre::TextureUnitState& unit) {
        if (unit.getTextureFiltering(Ogre::FT_MIP) != mip)
            unit.setTextureFiltering(Ogre::FT_MIP, mip);
    });
}

CFloorView gChosen;

void applyFloorView(const CFloorView& view)
{
    gChosen = view;
    sampleFloor(view.mipLevels);
    for (CCorridorSegment* segment : gSegments)
        if (segment->index < 0)
            segment->entity->setVisible(view.sideTilesWhole);
}

class CFloorViewChooser : public Ogre::Camera::Listener {
public:
    void cameraPreRenderScene(Ogre::Camera* camera) override
    {
        if (choosing && camera->getViewport())
            applyFloorView(floorViewOf(*camera, *camera->getViewport()));
    }
    bool choosing = true;
};

CFloorViewChooser gChooser;

} // namespace

CFloorView floorViewOf(const Ogre::Camera& camera, const Ogre::Viewport& viewport)
{
    CFloorView view;
    if (!looksStraightDown(camera))
        return view;
    chooseSideTiles(camera, view);
    chooseMipLevels(camera, viewport, view);
    return view;
}

void createFloorView()
{
    gCamera->addListener(&gChooser);
}

const CFloorView& chosenFloorView()
{
    return gChosen;
}

void chooseFloorViews(bool choose)
{
    gChooser.choosing = choose;
    if (!choose)
        applyFloorView(CFloorView{});
}
