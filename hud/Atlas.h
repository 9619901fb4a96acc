#pragma once
// A texture atlas of the overlay: one engine texture with the fonts and the
// named sprites that lie in it, the white texel for untextured fills, a small
// colour palette and the materials that draw with the texture. Read once from
// a ".atlas" file and never changed afterwards.

#include "hud/GrowArray.h"

#include <OgreColourValue.h>
#include <OgreMaterial.h>
#include <OgrePrerequisites.h>
#include <OgreTexture.h>
#include <OgreVector.h>

#include <map>
#include <string>
#include <vector>

namespace Hud {

const int MARKUP_COLOUR_COUNT = 10;

// Four bytes to a colour, each times 1/255.
Ogre::ColourValue makeColour(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// 0xRRGGBB and an alpha to a colour.
Ogre::ColourValue makeWebColour(unsigned int rgb, float alpha);

struct KerningPair {
    unsigned int leftCode;
    float amount;
};

struct Glyph {
    // Top-left, top-right, bottom-right, bottom-left.
    Ogre::Vector2 cornerUvs[4] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                  Ogre::Vector2::ZERO};
    // Pixels while the file is read, texture coordinates afterwards.
    float edgeTop = 0, edgeBottom = 0;
    float sourceWidth = 0, sourceHeight = 0;
    float edgeLeft = 0, edgeRight = 0;
    float quadWidth = 0, quadHeight = 0; // drawn size in screen pixels
    float advance = 0;                   // pen advance in pixels
    float verticalOffset = 0;            // pixels added to the glyph's top on screen
    GrowArray<KerningPair> kerningPairs;
};

struct FontData {
    std::vector<Glyph> glyphs; // code c at c - rangeFirst
    unsigned int rangeFirst = 0, rangeLast = 0;
    float spaceLength = 0;
    float lineHeight = 0;
    float baseline = 0;
    float letterSpacing = 0;
    float monoWidth = 0;

    // The glyph of a character code; null outside the font's range.
    const Glyph* glyphFor(unsigned int code) const;
    // The gap placed between the previous character and `glyph`: the
    // amount of the glyph's first pair for that left code when the amount is
    // not 0, the letter spacing otherwise.
    float kerningValue(const Glyph& glyph, unsigned int previousCode) const;
};

struct Sprite {
    // Pixels while the file is read, texture coordinates afterwards.
    float edgeTop = 0, edgeLeft = 0, edgeRight = 0, edgeBottom = 0;
    float sourceWidth = 0, sourceHeight = 0;
    Ogre::Vector2 cornerUvs[4] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                  Ogre::Vector2::ZERO};
};

class Atlas : public Ogre::GeneralAllocatedObject {
public:
    // Reads `fileName` from `group`. Throws the engine's exception when the
    // file or its texture cannot be found or loaded, or when the file names
    // no texture at all (nothing could be drawn with it).
    Atlas(const Ogre::String& fileName, const Ogre::String& group);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Null when the atlas has no font of that index.
    const FontData* font(unsigned int index) const;
    // Exact, case-sensitive name; null when absent.
    const Sprite* sprite(const Ogre::String& name) const;
    // Entries 0 to 9; other indices are ignored.
    void setMarkupColour(int index, const Ogre::ColourValue& colour);

    Ogre::TexturePtr atlasTexture;
    Ogre::MaterialPtr material2D, material3D;
    Ogre::Pass* pass2D = nullptr;
    Ogre::Pass* pass3D = nullptr;
    std::map<unsigned int, FontData> fonts;
    std::map<Ogre::String, Sprite> spritesByName;
    Ogre::Vector2 whitePixelUv = Ogre::Vector2::ZERO;
    float invTextureWidth = 0, invTextureHeight = 0;
    Ogre::ColourValue markupColours[MARKUP_COLOUR_COUNT];

private:
    void readFile(const Ogre::String& fileName, const Ogre::String& group);
    void readTexture(const std::multimap<Ogre::String, Ogre::String>& settings,
                     const Ogre::String& group);
    void readFont(const Ogre::String& fileName, const Ogre::String& sectionName,
                  const std::multimap<Ogre::String, Ogre::String>& settings);
    void readSprites(const std::multimap<Ogre::String, Ogre::String>& settings);
    void convertToTextureCoordinates();
    void createMaterials();
};

} // namespace Hud
