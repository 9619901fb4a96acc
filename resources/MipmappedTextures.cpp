#include "resources/MipmappedTextures.h"

#include <OgrePixelFormat.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cstring>

namespace {

// Only a texture that the engine would give generated levels, and that a
// load of its group would still load from its picture.
bool wantsMipmaps(const Ogre::Texture& texture)
{
    return texture.getTextureType() == Ogre::TEX_TYPE_2D && texture.getNumMipmaps() > 0
           && (texture.getUsage() & Ogre::TU_AUTOMIPMAP) != 0 && !texture.isManuallyLoaded()
           && texture.getLoadingState() == Ogre::Resource::LOADSTATE_UNLOADED;
}

// A picture that brings its own levels, or that is compressed, volume or
// cube, is the engine's to load.
bool readPlainPicture(const Ogre::Texture& texture, Ogre::Image& picture)
{
    try {
        picture.load(texture.getName(), texture.getGroup());
    } catch (const Ogre::Exception&) {
        return false;
    }
    return picture.getNumMipmaps() == 0 && picture.getDepth() == 1 && picture.getNumFaces() == 1
           && !Ogre::PixelUtil::isCompressed(picture.getFormat());
}

void loadWithMipmaps(Ogre::Texture& texture)
{
    Ogre::Image picture;
    if (!readPlainPicture(texture, picture))
        return;
    Ogre::uint32 levels =
        std::min(texture.getNumMipmaps(), fullMipmapChain(picture.getWidth(), picture.getHeight()));
    // Loading levels clears the texture's wish for generated ones; should
    // the engine ever load it again from its plain picture, it would
    // otherwise leave every level below the first empty.
    int usage = texture.getUsage();
    texture.loadImage(withMipmaps(picture, levels));
    texture.setUsage(usage);
}

} // namespace

void loadMipmappedTextures(const std::string& group)
{
    if (!Ogre::Root::getSingleton().getRenderSystem())
        return;
    auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
    while (textures.hasMoreElements()) {
        Ogre::TexturePtr texture = Ogre::static_pointer_cast<Ogre::Texture>(textures.getNext());
        if (texture->getGroup() == group && wantsMipmaps(*texture))
            loadWithMipmaps(*texture);
    }
}

// Halving by the bilinear filter samples between each two pixels, so that
// every pixel of a level is the mean of the four above it.
Ogre::Image withMipmaps(const Ogre::Image& picture, Ogre::uint32 levels)
{
    Ogre::Image chain;
    chain.create(picture.getFormat(), picture.getWidth(), picture.getHeight(), 1, 1, levels);
    std::memcpy(chain.getData(), picture.getData(), picture.getSize());
    for (Ogre::uint32 level = 1; level <= levels; ++level)
        Ogre::Image::scale(chain.getPixelBox(0, level - 1), chain.getPixelBox(0, level),
                           Ogre::Image::FILTER_BILINEAR);
    return chain;
}

Ogre::uint32 fullMipmapChain(Ogre::uint32 width, Ogre::uint32 height)
{
    Ogre::uint32 levels = 0;
    for (Ogre::uint32 side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    return levels;
}
