/*
 * Supplies textures whose prepare step reads and decodes the picture from its resource group, then
 * drops it, while the load steps do nothing. A missing or broken picture therefore fails in
 * prepareImpl, before any buffer is needed.
 */
#include "tests/support/PictureOnlyTextures.h"

#include <OgreImage.h>

namespace TestSupport {

namespace {

class PictureOnlyTexture : public Ogre::Texture {
public:
    using Ogre::Texture::Texture;
    const Ogre::HardwarePixelBufferSharedPtr& getBuffer(size_t, size_t) override
    {
        // The accessor returns a reference, so the null pointer it hands out needs static
        // lifetime.
        static Ogre::HardwarePixelBufferSharedPtr none;
        return none;
    }

protected:
    void prepareImpl() override
    {
        Ogre::Image picture;
        picture.load(mName, mGroup);
    }
    void loadImpl() override {}
    void createInternalResourcesImpl() override {}
    void freeInternalResourcesImpl() override {}
};

} // namespace

Ogre::Resource* PictureOnlyTextureManager::createImpl(const Ogre::String& name,
                                                      Ogre::ResourceHandle handle,
                                                      const Ogre::String& group, bool,
                                                      Ogre::ManualResourceLoader*,
                                                      const Ogre::NameValuePairList*)
{
    return new PictureOnlyTexture(this, name, handle, group);
}

} // namespace TestSupport
