#pragma once
// The one billboard set that draws every particle of the game, and the
// pictures of the effects atlas that its billboards show.

#include <OgreCommon.h>

namespace Ogre {
class BillboardSet;
} // namespace Ogre

// The atlas's pictures in the order tools/assets paints them.
enum EffectPicture { PICTURE_ORANGE, PICTURE_YELLOW, PICTURE_DARK_1, PICTURE_DARK_2, PICTURE_LIGHT_1, PICTURE_LIGHT_2 };

// A set of `poolSize` billboards over the "effects" material, owned by the
// scene manager, that sorts its billboards back to front by their distance
// from the camera, as the render queue sorts separate transparent objects.
// It is never culled: particles fly over the whole field.
Ogre::BillboardSet* createParticleSet(unsigned int poolSize);

// The texture coordinates of one picture of the atlas.
Ogre::FloatRect pictureRect(EffectPicture picture);
