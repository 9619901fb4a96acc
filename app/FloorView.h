#pragma once
// What of the corridor's floor the camera's view needs, chosen before each
// view is drawn. A software renderer pays for every block of pixels that a
// triangle touches, hidden or not, and for every texture lookup's choice
// of level:
// - The side tiles lie beyond the walls. Seen from above, each wall hides
//   every floor point whose ray from the camera meets the wall's outer face
//   below its top: only the floor beyond the line where the rays over the
//   wall's outer top edge meet it can show, and the floor under the wall
//   where its pieces meet (FloorPatches.h draws those parts alone).
// - Seen from straight above, every floor pixel covers the same stretch of
//   floor; where that stretch is no more than a texel, the floor is only
//   magnified and is sampled without its mip levels, which change nothing
//   there. The intro's low camera minifies the far floor and keeps them.
// Any other view draws the whole floor with its mip levels.

namespace Ogre {
class Camera;
class Viewport;
} // namespace Ogre

struct CFloorView {
    bool mipLevels = true; // some floor pixel may be minified
    // Otherwise the side tiles show only beyond these lines along the
    // corridor, at floor level: left of the first, right of the second.
    bool sideTilesWhole = true;
    float leftShowsBelowX = 0, rightShowsAboveX = 0;
};

// What the camera's view over the viewport needs of the corridor now.
CFloorView floorViewOf(const Ogre::Camera& camera, const Ogre::Viewport& viewport);

// Made once by world set-up, after the camera: from then on each view of
// gCamera draws the floor as floorViewOf chooses.
void createFloorView();

// The choice for the view being drawn, or the last one drawn.
const CFloorView& chosenFloorView();

// Off, every view draws the whole floor with its mip levels, as the
// pictures it is checked against were drawn; on again, each chooses.
void chooseFloorViews(bool choose);
