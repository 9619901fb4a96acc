// A damaged or edited ".atlas" file of the HUD, read against a texture of
// known size. Whatever the file says, the atlas's fonts stay within the
// byte codes and every coordinate that reaches the vertices is finite.

#include "tests/fuzz/FuzzInput.h"
#include "tests/headless/HudHeadless.h"
#include "tests/support/PictureOnlyTextures.h"
#include "tests/support/ScrambledFiles.h"

#include <OgreException.h>

#include <cmath>

using FuzzInput::require;

namespace {

const char* const GROUP = "FuzzAtlas";
const char* const TEXTURE = "fuzz.png";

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
    static auto* textures = new TestSupport::PictureOnlyTextureManager;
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
