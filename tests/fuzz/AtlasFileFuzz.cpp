// A damaged or edited ".atlas" file of the HUD, read against a texture of
// known size. Whatever the file says, the atlas's fonts stay within the
// byte codes and every coordinate that reaches the vertices is finite.

#include "tests/fuzz/FuzzInput.h"
#include "tests/headless/HudHeadless.h"
#include "tests/support/ScrambledFiles.h"

#include <OgreException.h>

#include <cmath>

using FuzzInput::require;

namespace {

const char* const GROUP = "FuzzAtlas";
const char* const TEXTURE = "fuzz.png";

// Without a render system the engine's own textures cannot even try to
// load. These fail as a texture the game's folders lack does.
class MissingTexture : public Ogre::Texture {
public:
    using Ogre::Texture::Texture;
    const Ogre::HardwarePixelBufferSharedPtr& getBuffer(size_t, size_t) override
    {
        static Ogre::HardwarePixelBufferSharedPtr none;
        return none;
    }

protected:
    void prepareImpl() override
    {
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "no texture " + mName, "MissingTexture");
    }
    void loadImpl() override {}
    void createInternalResourcesImpl() override {}
    void freeInternalResourcesImpl() override {}
};

class FuzzTextureManager : public Ogre::DefaultTextureManager {
    Ogre::Resource* createImpl(const Ogre::String& name, Ogre::ResourceHandle handle,
                               const Ogre::String& group, bool, Ogre::ManualResourceLoader*,
                               const Ogre::NameValuePairList*) override
    {
        return new MissingTexture(this, name, handle, group);
    }
};

bool finite(const Ogre::Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void checkFont(const Hud::FontData& font)
{
    require(font.rangeFirst <= font.rangeLast && font.rangeLast <= 255);
    require(font.glyphs.size() == font.rangeLast - font.rangeFirst + 1);
    for (unsigned int code = 0; code <= 256; ++code) {
        const Hud::Glyph* glyph = font.glyphFor(code);
        require((glyph != nullptr) == (code >= font.rangeFirst && code <= font.rangeLast));
        if (!glyph)
            continue;
        for (const Ogre::Vector2& corner : glyph->cornerUvs)
            require(finite(corner));
        require(std::isfinite(glyph->quadWidth) && std::isfinite(glyph->quadHeight));
        require(std::isfinite(glyph->advance) && std::isfinite(glyph->verticalOffset));
        require(std::isfinite(font.kerningValue(*glyph, code - 1)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzInput::scratchFolder("atlas_file");
    TestSupport::writeFileBytes(folder + "fuzz.atlas", FuzzInput::text(data, size));
    HudTest::addFolderGroup(GROUP, folder);
    static FuzzTextureManager* textures = new FuzzTextureManager;
    // A texture the file names but the group lacks is made and left
    // unloaded by the engine: each input starts without it.
    textures->removeAll();
    HudTest::declareTexture(TEXTURE, GROUP, 256, 128);
    try {
        Hud::Atlas atlas("fuzz.atlas", GROUP);
        require(finite(atlas.whitePixelUv));
        for (const auto& font : atlas.fonts)
            checkFont(font.second);
        for (const auto& sprite : atlas.spritesByName)
            for (const Ogre::Vector2& corner : sprite.second.cornerUvs)
                require(finite(corner));
    } catch (const Ogre::Exception&) {
        // No texture named, or one that cannot be found: the HUD is not built.
    }
    return 0;
}
