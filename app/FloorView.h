#pragma once
// What of the corridor's floor the camera's view needs, chosen before each
// view is drawn. A software renderer pays for every block of pixels that a
// triangle touches, hidden or not, and for every texture lookup's choice
// of level:
// - The side tiles lie beyond the walls. Seen from above, each wall hides
//   every floor point whose ray from the camera meets the wall's outer face
//   below its top: only what lies beyond the line of the wall's outer top
//   edge on the screen can show. Where that line leaves no pixel, the side
//   tiles are not drawn, but for the floor that shows through the seams
//   between the wall's pieces (FloorPatches.h).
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
    bool mipLevels = true;  // some floor pixel may be minified
    bool leftTiles = true;  // some pixel of the side tiles beside the left wall may show
    bool rightTiles = true; // the same beside the right wall
};

// What the camera's view over the viewport needs of the corridor now.
CFloorView floorViewOf(const Ogre::Camera& camera, const Ogre::Viewport& viewport);

// Made once by world set-up, after the camera: from then on each view of
// gCamera draws the floor as floorViewOf chooses.
void createFloorView();

// Off, every view draws the whole floor with its mip levels, as the
// pictures it is checked against were drawn; on again, each chooses.
void chooseFloorViews(bool choose);
