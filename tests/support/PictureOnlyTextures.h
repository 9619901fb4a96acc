#pragma once
// Textures for the headless engine. With no render system to take them,
// the engine's own textures cannot even try to load; these only read their
// picture, so one that its group lacks, or that does not decode, fails as
// in the game.

#include <OgreTextureManager.h>

namespace TestSupport {

class PictureOnlyTextureManager : public Ogre::DefaultTextureManager {
public:
    Ogre::Resource* createImpl(const Ogre::String& name, Ogre::ResourceHandle handle,
                               const Ogre::String& group, bool, Ogre::ManualResourceLoader*,
                               const Ogre::NameValuePairList*) override;
};

} // namespace TestSupport
