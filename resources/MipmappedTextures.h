#pragma once
// Textures loaded with mipmaps made on the CPU from the decoded picture.
// Left to the engine, each mipmapped texture has its levels made by the
// render system, which under a software renderer costs more than decoding
// and uploading the picture itself.

#include <OgreImage.h>

#include <string>

// Loads every texture of the group that is not loaded yet and asks for
// mipmaps, with its levels made here; call it before the group is prepared
// and loaded, which then skip these. A texture without mipmaps, of another
// type than 2D, or whose picture cannot be read, is left to the engine,
// which loads or reports it as it always has. Does nothing without a render
// system, which alone can hold a texture.
void loadMipmappedTextures(const std::string& group);

// The picture with `levels` levels below it, each half the size of the one
// above (at least one pixel), each pixel the mean of those it covers.
Ogre::Image withMipmaps(const Ogre::Image& picture, Ogre::uint32 levels);

// The number of levels below a picture of this size down to 1 x 1.
Ogre::uint32 fullMipmapChain(Ogre::uint32 width, Ogre::uint32 height);
