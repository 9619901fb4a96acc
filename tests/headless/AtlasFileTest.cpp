/*
 * Loads small atlas files and checks what the HUD makes of them: fonts with their glyphs, sprites,
 * the colour palette and the materials that draw them. The fixture first declares a texture of
 * known size, because the atlas turns pixel positions into fractions of that size. Most tests read
 * one shared fixture file, while the test of bad values writes a scratch file for each case. The
 * last test covers where the texture is looked up and when an atlas refuses to be built.
 */
#include "tests/headless/HudHeadless.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <fstream>
#include <functional>
#include <memory>

using namespace TestSupport;
using HudTest::FIXTURE_GROUP;

namespace {

class AtlasFile : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        HudTest::useFixtureGroup();
        // Must come before any load. 256 and 128 are powers of two, so whole pixel positions
        // divide into exact floats.
        HudTest::declareTexture("parser.png", FIXTURE_GROUP, 256, 128);
    }

    // The caller owns the atlas. An exception from the constructor passes straight through, which
    // the tests of missing files and textures rely on.
    std::unique_ptr<Hud::Atlas> load(const std::string& file)
    {
        return std::unique_ptr<Hud::Atlas>(OGRE_NEW Hud::Atlas(file, FIXTURE_GROUP));
    }
};

void expectUv(const Ogre::Vector2& uv, float u, float v)
{
    EXPECT_FLOAT_EQ(uv.x, u);
    EXPECT_FLOAT_EQ(uv.y, v);
}

// Colour channels are given as 0 to 255 and compared as fractions with a small tolerance for
// rounding; alpha is already a fraction and is compared as it stands.
void expectColour(const Ogre::ColourValue& colour, int r, int g, int b, float a)
{
    EXPECT_NEAR(colour.r, r / 255.0f, 1e-6f);
    EXPECT_NEAR(colour.g, g / 255.0f, 1e-6f);
    EXPECT_NEAR(colour.b, b / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(colour.a, a);
}

} // namespace

TEST_F(AtlasFile, ReadsSectionsInAnyCaseWithTheirMetrics)
{
    auto atlas = load("parser.atlas");
    // An ASSERT ends the test here, and the null checks below do the same before a pointer is
    // used.
    ASSERT_EQ(atlas->fonts.size(), 2u);
    const Hud::FontData* font = atlas->font(14);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->lineHeight, 14); // the comment after it is cut off
    EXPECT_FLOAT_EQ(font->spaceLength, 5);
    EXPECT_FLOAT_EQ(font->baseline, 11);
    EXPECT_FLOAT_EQ(font->monoWidth, 9);
    EXPECT_FLOAT_EQ(font->letterSpacing, 1);
    EXPECT_EQ(font->rangeFirst, 32u);
    EXPECT_EQ(font->rangeLast, 126u);
    // Both ends of the range count: 126 - 32 + 1 = 95 glyphs, whether or not the file describes
    // each one.
    EXPECT_EQ(font->glyphs.size(), 95u);
    const Hud::FontData* digits = atlas->font(3);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->glyphs.size(), 10u);
    EXPECT_EQ(atlas->font(4), nullptr);

    EXPECT_EQ(atlas->atlasTexture->getName(), "parser.png");
    EXPECT_FLOAT_EQ(atlas->invTextureWidth, 1.0f / 256);
    EXPECT_FLOAT_EQ(atlas->invTextureHeight, 1.0f / 128);
    // In pixels this is 2 across and 3 down: 2 / 256 = 0.0078125 and 3 / 128 = 0.0234375.
    expectUv(atlas->whitePixelUv, 0.0078125f, 0.0234375f);
}

TEST_F(AtlasFile, GlyphRectanglesAdvancesAndEmptyGlyphs)
{
    auto atlas = load("parser.atlas");
    const Hud::FontData& font = *atlas->font(14);
    struct Case {
        unsigned int code;
        float left, top, right, bottom; // pixels, the font's offset 1 2 included
        float advance;
    };
    // The offset is added to the position and not to the size: a left edge of 11 is 10 + 1, a top
    // of 22 is 20 + 2, and the width stays 19 - 11 = 8, which is also the advance when the file
    // gives none.
    const Case cases[] = {
        {65, 11, 22, 19, 34, 8},   // no advance: the width
        {66, 11, 22, 19, 34, 9},   // its own advance
        {67, 11, 22, 19, 34.7f, 9}, // the advance is an integer, 9.9 reads 9
        {68, 11, 22, 19, 34, 8},   // a comment makes six parts: the width again
        {69, 0, 0, 0, 0, 0},       // three parts: empty
        {70, 0, 0, 0, 0, 0},       // "Glyph_70" is no glyph key
        {90, 0, 0, 0, 0, 0},       // no key at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Hud::Glyph* glyph = font.glyphFor(c.code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_FLOAT_EQ(glyph->edgeLeft, c.left / 256);
        EXPECT_FLOAT_EQ(glyph->edgeTop, c.top / 128);
        EXPECT_FLOAT_EQ(glyph->edgeRight, c.right / 256);
        EXPECT_FLOAT_EQ(glyph->edgeBottom, c.bottom / 128);
        // Edges are fractions of the texture, but the quad's size stays in pixels, so it is not
        // divided here.
        EXPECT_FLOAT_EQ(glyph->quadWidth, c.right - c.left);
        EXPECT_FLOAT_EQ(glyph->quadHeight, c.bottom - c.top);
        EXPECT_FLOAT_EQ(glyph->advance, c.advance);
        expectUv(glyph->cornerUvs[Hud::CORNER_TOP_LEFT], c.left / 256, c.top / 128);
        expectUv(glyph->cornerUvs[Hud::CORNER_TOP_RIGHT], c.right / 256, c.top / 128);
        expectUv(glyph->cornerUvs[Hud::CORNER_BOTTOM_RIGHT], c.right / 256, c.bottom / 128);
        expectUv(glyph->cornerUvs[Hud::CORNER_BOTTOM_LEFT], c.left / 256, c.bottom / 128);
    }
    // Only codes outside 32 to 126 give null. A code inside the range without a usable entry, such
    // as 90 above, still gives a glyph, with everything at zero.
    EXPECT_EQ(font.glyphFor(31), nullptr);
    EXPECT_EQ(font.glyphFor(127), nullptr);
}

TEST_F(AtlasFile, KerningPairsAndVerticalOffsets)
{
    auto atlas = load("parser.atlas");
    const Hud::FontData& font = *atlas->font(14);
    const Hud::Glyph& b = *font.glyphFor(66);
    // Both spellings of the key add to the same glyph, in file order. The ASSERT guards the
    // indexing of the two pairs below.
    ASSERT_EQ(b.kerningPairs.size, 2u); // "Kerning_66" and "kerning_66"
    EXPECT_EQ(b.kerningPairs[0].leftCode, 65u);
    EXPECT_FLOAT_EQ(b.kerningPairs[0].amount, -2);
    EXPECT_EQ(b.kerningPairs[1].leftCode, 32u);
    EXPECT_FLOAT_EQ(b.kerningPairs[1].amount, 3);
    EXPECT_EQ(font.glyphFor(67)->kerningPairs.size, 0u); // one part only
    EXPECT_EQ(font.glyphFor(68)->kerningPairs.size, 0u); // three parts

    EXPECT_FLOAT_EQ(font.glyphFor(65)->verticalOffset, 3);
    // Decimal, although a leading zero makes the engine's converter read octal.
    EXPECT_FLOAT_EQ(font.glyphFor(66)->verticalOffset, 10);
    EXPECT_FLOAT_EQ(font.glyphFor(67)->verticalOffset, 0);
}

TEST_F(AtlasFile, SpritesByExactNameInTextureCoordinates)
{
    auto atlas = load("parser.atlas");
    // The three are "gameover", "Loading" and "loading": names differ by case, a repeated name
    // adds no entry, and the broken line leaves none.
    EXPECT_EQ(atlas->spritesByName.size(), 3u);
    const Hud::Sprite* gameover = atlas->sprite("gameover");
    ASSERT_NE(gameover, nullptr);
    expectUv(gameover->cornerUvs[Hud::CORNER_TOP_LEFT], 0, 0);
    // 0.25 is 64 of the 256 pixels across; below, the same fraction is 32 of the 128 pixels down.
    expectUv(gameover->cornerUvs[Hud::CORNER_TOP_RIGHT], 0.25f, 0);
    expectUv(gameover->cornerUvs[Hud::CORNER_BOTTOM_RIGHT], 0.25f, 0.25f);
    expectUv(gameover->cornerUvs[Hud::CORNER_BOTTOM_LEFT], 0, 0.25f);

    const Hud::Sprite* upper = atlas->sprite("Loading");
    const Hud::Sprite* lower = atlas->sprite("loading");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_FLOAT_EQ(upper->edgeLeft, 64.0f / 256);
    // The later line of a repeated name replaces the earlier one.
    EXPECT_FLOAT_EQ(lower->edgeLeft, 100.0f / 256);
    EXPECT_FLOAT_EQ(lower->edgeBottom, 12.0f / 128);
    EXPECT_EQ(atlas->sprite("broken"), nullptr);
}

TEST_F(AtlasFile, MakesFixedFunctionMaterialsForTheTexture)
{
    auto atlas = load("parser.atlas");
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    EXPECT_TRUE(materials.getByName("Hud2D", Ogre::RGN_AUTODETECT));
    EXPECT_TRUE(materials.getByName("Hud3D", Ogre::RGN_AUTODETECT));
    ASSERT_TRUE(atlas->material2D);
    // The texture's name is part of the material's name, so atlases with different textures get
    // materials of their own.
    EXPECT_EQ(atlas->material2D->getName(), "Hud2D.parser.png");
    EXPECT_EQ(atlas->material3D->getName(), "Hud3D.parser.png");

    const Ogre::Pass* pass = atlas->pass2D;
    // The atlas keeps a direct pointer to the pass; it has to be the material's own first pass, or
    // changes made through it would not reach what is drawn.
    ASSERT_EQ(pass, atlas->material2D->getTechnique(0)->getPass(0));
    EXPECT_FALSE(pass->isProgrammable());
    EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE);
    EXPECT_FALSE(pass->getDepthCheckEnabled());
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_FALSE(pass->getLightingEnabled());
    EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    const Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
    EXPECT_EQ(unit->getTextureName(), "parser.png");
    EXPECT_EQ(unit->getTextureAddressingMode().u, Ogre::TAM_CLAMP);
    // The 2D material samples the texture without filtering, while the 3D one below uses
    // anisotropic filtering for minification.
    EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MIN), Ogre::FO_NONE);
    EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MAG), Ogre::FO_NONE);
    EXPECT_EQ(atlas->pass3D->getTextureUnitState(0)->getTextureFiltering(Ogre::FT_MIN),
              Ogre::FO_ANISOTROPIC);
}

TEST_F(AtlasFile, PaletteDefaultsAndSetter)
{
    auto atlas = load("parser.atlas");
    expectColour(atlas->markupColours[3], 254, 220, 129, 1.0f);
    expectColour(atlas->markupColours[9], 13, 13, 13, 1.0f);
    atlas->setMarkupColour(9, Ogre::ColourValue::Red);
    // Valid places are 0 to 9. This call and the next sit just outside either end, and the checks
    // on 9 and 0 show that the neighbouring colours were not touched.
    atlas->setMarkupColour(10, Ogre::ColourValue::Green); // ignored
    atlas->setMarkupColour(-1, Ogre::ColourValue::Green); // ignored
    EXPECT_EQ(atlas->markupColours[9], Ogre::ColourValue::Red);
    EXPECT_EQ(atlas->markupColours[0], Ogre::ColourValue::White);
    // The number packs red, green and blue as one byte each: FE is 254, 8A is 138 and 81 is 129.
    // Alpha comes as a separate argument.
    expectColour(Hud::makeWebColour(0xFE8A81, 0.5f), 254, 138, 129, 0.5f);
}

// Malformed values read as 0, never as something that hangs or crashes.
TEST_F(AtlasFile, BadValuesAreClampedOrIgnored)
{
    struct Case {
        const char* name;
        const char* section; // put after a valid texture section
        const char* logged;  // a line the atlas must log, or ""
        std::function<void(const Hud::Atlas&)> check;
    };
    auto rangeIs = [](unsigned int first, unsigned int last) {
        // The inner lambda outlives this call, so it must copy first and last; references to them
        // would dangle by the time a case is checked.
        return [=](const Hud::Atlas& atlas) {
            const Hud::FontData& font = *atlas.font(1);
            EXPECT_EQ(font.rangeFirst, first);
            EXPECT_EQ(font.rangeLast, last);
            EXPECT_EQ(font.glyphs.size(), last - first + 1);
        };
    };
    // Range ends are cut to whole numbers, so 47.9 and 57.99 give 47 and 57, and are held within 0
    // to 255, so -5 becomes 0. A reversed, incomplete or unreadable range falls back to 0 to 0,
    // which still holds one glyph.
    const Case cases[] = {
        {"huge", "[font.1]\nrange 0 4294967295\n", "clamped", rangeIs(0, 255)},
        {"negative", "[font.1]\nrange -5 10\n", "clamped", rangeIs(0, 10)},
        {"reversed", "[font.1]\nrange 90 40\n", "ends before it starts", rangeIs(0, 0)},
        {"words", "[font.1]\nrange a b\n", "", rangeIs(0, 0)},
        {"one number", "[font.1]\nrange 65\n", "", rangeIs(0, 0)},
        {"not finite", "[font.1]\nrange nan inf\n", "", rangeIs(0, 0)},
        {"reals", "[font.1]\nrange 47.9 57.99\n", "", rangeIs(47, 57)},
        {"metric words", "[font.1]\nlineheight tall\nletterspacing inf\n", "",
         [](const Hud::Atlas& atlas) {
             EXPECT_FLOAT_EQ(atlas.font(1)->lineHeight, 0);
             EXPECT_FLOAT_EQ(atlas.font(1)->letterSpacing, 0);
         }},
        {"glyph words", "[font.1]\nrange 48 48\nglyph_48 a b c d e\n", "",
         [](const Hud::Atlas& atlas) {
             EXPECT_FLOAT_EQ(atlas.font(1)->glyphFor(48)->advance, 0);
         }},
        {"kerning code words", "[font.1]\nrange 0 9\nkerning_x 1 2\nverticaloffset_ 4\n", "",
         [](const Hud::Atlas& atlas) {
             // The range starts at 0, so a key without a readable code would show up on glyph 0 if
             // it were taken as code 0.
             for (const Hud::Glyph& glyph : atlas.font(1)->glyphs) {
                 EXPECT_EQ(glyph.kerningPairs.size, 0u);
                 EXPECT_FLOAT_EQ(glyph.verticalOffset, 0);
             }
         }},
        {"font index words", "[font.x]\nrange 48 49\n", "",
         [](const Hud::Atlas& atlas) { EXPECT_NE(atlas.font(0), nullptr); }},
        {"negative sprite", "[sprites]\nbox -4 8 16 16\n", "",
         [](const Hud::Atlas& atlas) { EXPECT_FLOAT_EQ(atlas.sprite("box")->edgeLeft, 0); }},
    };
    const std::string dir = makeScratchDir("atlas-bad-values");
    HudTest::addFolderGroup("HudScratch", dir);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "bad" + std::to_string(n++) + ".atlas";
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the atlas reads it.
        std::ofstream(dir + file) << "[texture]\nfile parser.png\n" << c.section;
        // The engine lists a folder's files when the location is added, so it is added again after
        // each new file is written and removed at the end of the round.
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(dir, "FileSystem",
                                                                       "HudScratch", false);
        // Has to exist before the atlas is built, since the messages are logged during
        // construction.
        LogCapture log;
        std::unique_ptr<Hud::Atlas> atlas(OGRE_NEW Hud::Atlas(file, "HudScratch"));
        c.check(*atlas);
        // An empty text means that the log is not checked for this case, not that it must stay
        // silent.
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(dir, "HudScratch");
    }
}

TEST_F(AtlasFile, TextureFromItsOwnGroupOrNoneAtAll)
{
    // A value that names its own group is looked up there, not in a group
    // whose name has the atlas's group glued on.
    auto owned = load("owngroup.atlas");
    EXPECT_EQ(owned->atlasTexture->getName(), "parser.png");

    // Without a texture nothing could be drawn: the atlas refuses to exist.
    EXPECT_THROW(load("notexture.atlas"), Ogre::Exception);
    // A missing atlas file is told apart by its own exception type; for a missing texture any
    // engine exception will do.
    EXPECT_THROW(load("missing.atlas"), Ogre::FileNotFoundException);
}
