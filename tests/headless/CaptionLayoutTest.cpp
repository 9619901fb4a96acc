/*
 * Checks how HUD captions are measured, aligned, clipped and turned into vertices, against
 * positions worked out from the font's own metrics. Most tests create a caption in a layer of a
 * plain container, call redraw() and read the vertices back as quads, while widths come from
 * measureText(). Alignment and background are plain fields, so they have to be set before redraw()
 * to show in the quads. The last test swaps the game's atlas for a small fixture font whose
 * metrics are known numbers, so that kerning can be checked exactly.
 */
#include "tests/headless/HudHeadless.h"

#include "hud/Caption.h"

#include <cmath>
#include <memory>

using namespace TestSupport;
using HudTest::CPlainContainer;
using HudTest::CQuad;
using HudTest::quadsOf;

namespace {

// Captions near the bottom are placed from this height: 600 - 38 = 562 for the score and 600 - 19
// = 581 for the lives.
const float WINDOW_HEIGHT = 600.0f;

// Captions of the game's own font 14, laid out as the HUD lays them out.
class CaptionLayout : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        atlas = HudTest::loadGameAtlas();
        font = atlas->font(14);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
        // without checking it.
        ASSERT_NE(font, nullptr);
        screen.reset(new CPlainContainer(atlas));
        layer = screen->createLayer(0);
    }

    Hud::Caption* caption(const std::string& text, float left, float top, float width,
                          float height)
    {
        Hud::Caption* c = layer->createCaption(14, left, top, text);
        c->setWidth(width);
        c->setHeight(height);
        return c;
    }

    // Where each glyph of `text` starts, from the font's advances and its
    // spacing between neighbouring glyphs.
    std::vector<float> penPositions(const std::string& text, float start) const
    {
        // Spacing is added before each glyph but the first, never after the last. With advances of
        // 7 and a spacing of 1, two glyphs starting at 2 get pens 2 and 10. Kerning is left out
        // and the glyph pointer is used unchecked, so the text must consist of characters the font
        // has, with no kerned pairs.
        std::vector<float> pens;
        float x = start;
        for (char ch : text) {
            const Hud::Glyph* glyph = font->glyphFor(static_cast<unsigned char>(ch));
            if (!pens.empty())
                x += font->letterSpacing;
            pens.push_back(x);
            x += glyph->advance;
        }
        return pens;
    }

    // The bare sum, without spacing. Callers add one spacing for each gap themselves, which is six
    // for seven glyphs.
    float advances(const std::string& text) const
    {
        float sum = 0;
        for (char ch : text)
            sum += font->glyphFor(static_cast<unsigned char>(ch))->advance;
        return sum;
    }

    Hud::Atlas* atlas = nullptr;
    const Hud::FontData* font = nullptr;
    std::unique_ptr<CPlainContainer> screen;
    Hud::Layer* layer = nullptr;
};

} // namespace

// The score caption: font 14 at (2, H - 38) in a box 440 by 14, left aligned.
TEST_F(CaptionLayout, ScoreCaptionPlacesEveryGlyphOnItsPen)
{
    Hud::Caption* score = caption("1234500", 2, WINDOW_HEIGHT - 38, 440, 14);
    score->redraw();
    std::vector<CQuad> quads = quadsOf(score->vertices);
    ASSERT_EQ(quads.size(), 7u);
    std::vector<float> pens = penPositions("1234500", 2);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        const Hud::Glyph& glyph = *font->glyphFor(static_cast<unsigned char>("1234500"[i]));
        EXPECT_FLOAT_EQ(quads[i].left, pens[i]);
        // The quad is as wide as the glyph's picture, not as its advance. The two differ, and only
        // the advance moves the pen on.
        EXPECT_FLOAT_EQ(quads[i].right, pens[i] + glyph.quadWidth);
        EXPECT_FLOAT_EQ(quads[i].top, 562 + glyph.verticalOffset);
        EXPECT_FLOAT_EQ(quads[i].bottom, 562 + glyph.verticalOffset + 14);
        // Each glyph takes six vertices, two triangles. Within the six, number 2 is the top left
        // corner and number 4 the bottom right.
        EXPECT_EQ(score->vertices[i * 6 + 2].uv, glyph.cornerUvs[Hud::CORNER_TOP_LEFT]);
        EXPECT_EQ(score->vertices[i * 6 + 4].uv, glyph.cornerUvs[Hud::CORNER_BOTTOM_RIGHT]);
        EXPECT_EQ(score->vertices[i * 6].colour, Ogre::ColourValue::White);
    }
    // An index of -1 means that nothing was clipped on that side.
    EXPECT_EQ(score->clippedLeftIndex, -1);
    EXPECT_EQ(score->clippedRightIndex, -1);
    // The lives caption, directly below it, sits 581 pixels down.
    Hud::Caption* lives = caption("3", 2, WINDOW_HEIGHT - 19, 60, 14);
    lives->redraw();
    EXPECT_FLOAT_EQ(quadsOf(lives->vertices).at(0).top, 581);
}

TEST_F(CaptionLayout, MeasuresAdvancesSpacesAndSpacingBetweenGlyphsOnly)
{
    const float spacing = font->letterSpacing;
    struct Case {
        const char* text;
        float width;
    };
    // A space adds its own length but no spacing of its own. In "12 34" the three spacings lie
    // between 1 and 2, between 2 and 3 across the space, and between 3 and 4. A space at the start
    // or end therefore brings no spacing at all.
    const Case cases[] = {
        {"", 0},
        {"7", advances("7")},
        {"1234500", advances("1234500") + 6 * spacing},
        {"12 34", advances("1234") + 3 * spacing + font->spaceLength},
        {" 1", font->spaceLength + advances("1")},
        {"1 ", advances("1") + font->spaceLength},
        {"v1.0", advances("v1.0") + 3 * spacing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Hud::Caption* text = caption(c.text, 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(text->measureText().x, c.width);
        // The height is one line whatever the text, even for the empty one.
        EXPECT_FLOAT_EQ(text->measureText().y, font->lineHeight);
    }
    // The title screen writes the version into the 60-pixel lives box.
    EXPECT_LE(caption("v1.0", 2, 0, 60, 14)->measureText().x, 60);
}

TEST_F(CaptionLayout, AlignsHorizontallyAndVerticallyOnWholePixels)
{
    const std::string text = "1234500";
    // Measured on a caption without a box, since the width of a text does not depend on the box it
    // is put in.
    const float m = caption(text, 0, 0, 0, 0)->measureText().x;
    const float line = font->lineHeight;
    // A box at (10.25, 100.75); the first glyph's top-left corner.
    struct Case {
        Hud::TextAlignment horizontal;
        Hud::VerticalAlignment vertical;
        float width, height;
        float left, top;
    };
    // The expected corners are box edges rounded down after aligning. The right edge is 10.25 +
    // 101 = 111.25 and the middle 10.25 + 50.5 = 60.75. Vertically, the middle is 100.75 + 15.5 =
    // 116.25 and the bottom 100.75 + 31 = 131.75. Rounding comes last: rounding the box first
    // could land a pixel away.
    const Case cases[] = {
        {Hud::TEXT_ALIGN_LEFT, Hud::VERTICAL_ALIGN_TOP, 440, 14, 10, 100},
        {Hud::TEXT_ALIGN_RIGHT, Hud::VERTICAL_ALIGN_TOP, 101, 14, std::floor(111.25f - m), 100},
        {Hud::TEXT_ALIGN_CENTRE, Hud::VERTICAL_ALIGN_TOP, 101, 14, std::floor(60.75f - m / 2), 100},
        // Without a width the text is centred on the left edge.
        {Hud::TEXT_ALIGN_CENTRE, Hud::VERTICAL_ALIGN_TOP, 0, 14, std::floor(10.25f - m / 2), 100},
        {Hud::TEXT_ALIGN_LEFT, Hud::VERTICAL_ALIGN_MIDDLE, 440, 31, 10, std::floor(116.25f - line / 2)},
        {Hud::TEXT_ALIGN_LEFT, Hud::VERTICAL_ALIGN_BOTTOM, 440, 31, 10, std::floor(131.75f - line)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.vertical << " " << c.width);
        Hud::Caption* aligned = caption(text, 10.25f, 100.75f, c.width, c.height);
        aligned->horizontalAlignment = c.horizontal;
        aligned->verticalAlignment = c.vertical;
        aligned->redraw();
        std::vector<CQuad> quads = quadsOf(aligned->vertices);
        ASSERT_EQ(quads.size(), text.size());
        EXPECT_FLOAT_EQ(quads[0].left, c.left);
        EXPECT_FLOAT_EQ(quads[0].top, c.top);
    }
}

TEST_F(CaptionLayout, ClipsAtTheBoxEdgesAndKeepsThePen)
{
    const std::string text = "1234500";
    const std::vector<float> pens = penPositions(text, 2);
    // Left aligned in 20 pixels: every glyph that would pass x = 22 is left out.
    Hud::Caption* narrow = caption(text, 2, 0, 20, 14);
    narrow->redraw();
    std::size_t kept = 0;
    // Counts the leading glyphs whose quads end at or before x = 2 + 20 = 22. The count is also
    // the index of the first glyph left out, which is what clippedRightIndex must hold.
    while (kept < text.size()
           && pens[kept] + font->glyphFor(static_cast<unsigned char>(text[kept]))->quadWidth <= 22)
        ++kept;
    // Both assertions make sure the case really clips. A font narrow enough to fit, or too wide
    // for even one glyph, would make the checks below pointless.
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, text.size());
    EXPECT_EQ(quadsOf(narrow->vertices).size(), kept);
    EXPECT_EQ(narrow->clippedRightIndex, int(kept));
    EXPECT_EQ(narrow->clippedLeftIndex, -1);

    // Right aligned in 20 pixels: the first glyphs are left out; the others
    // stay where the whole text would put them.
    Hud::Caption* right = caption(text, 2, 0, 20, 14);
    right->horizontalAlignment = Hud::TEXT_ALIGN_RIGHT;
    right->redraw();
    std::vector<CQuad> quads = quadsOf(right->vertices);
    ASSERT_FALSE(quads.empty());
    EXPECT_GE(quads.front().left, 2);
    const Hud::Glyph& last = *font->glyphFor('0');
    // The text's measured end, its last advance included, lies on the box edge at 22. The last pen
    // is therefore 22 - advance, and the quad reaches quadWidth from there.
    EXPECT_FLOAT_EQ(quads.back().right, 22 - last.advance + last.quadWidth);
    // Any value but -1 reports clipping on the left. The right side stays at -1 because the text
    // ends at the box edge.
    EXPECT_EQ(right->clippedLeftIndex, 0);
    EXPECT_EQ(right->clippedRightIndex, -1);

    // A width of 0 clips nothing, however long the text.
    Hud::Caption* unbounded = caption(std::string(200, '8'), 2, 0, 0, 14);
    unbounded->redraw();
    EXPECT_EQ(quadsOf(unbounded->vertices).size(), 200u);
    EXPECT_EQ(unbounded->clippedRightIndex, -1);
}

TEST_F(CaptionLayout, SkipsCodesOutsideTheFontWithoutMoving)
{
    // Below, the "2" is joined on as a separate string, because a hex escape takes in every hex
    // digit that follows and would swallow it.
    Hud::Caption* plain = caption("12", 2, 0, 0, 14);
    // Bytes above 127 and control codes are outside 32 to 126.
    Hud::Caption* mixed = caption(std::string("1\xe9\t\xff") + "2", 2, 0, 0, 14);
    plain->redraw();
    mixed->redraw();
    std::vector<CQuad> a = quadsOf(plain->vertices), b = quadsOf(mixed->vertices);
    ASSERT_EQ(b.size(), 2u);
    // The skipped bytes must add neither an advance nor a spacing, or the second glyph would start
    // further right.
    EXPECT_FLOAT_EQ(b[1].left, a[1].left);
    EXPECT_FLOAT_EQ(mixed->measureText().x, plain->measureText().x);
}

TEST_F(CaptionLayout, EmptyTextMissingFontAndBackground)
{
    Hud::Caption* empty = caption("", 2, 0, 440, 14);
    empty->redraw();
    EXPECT_EQ(empty->vertices.size, 0u);

    // The capture has to be in place before the caption is created, since the missing font is
    // reported at creation.
    LogCapture log;
    Hud::Caption* fontless = layer->createCaption(7, 0, 0, "123");
    EXPECT_TRUE(log.contains("no font 7"));
    EXPECT_FALSE(fontless->dirty);
    fontless->setText("456");
    // Even a forced upload after a change of text must leave a caption without a font empty.
    screen->uploadVertices(true);
    EXPECT_EQ(fontless->vertices.size, 0u);

    Hud::Caption* boxed = caption("1", 2, 0, 40, 14);
    boxed->background = Ogre::ColourValue(0, 0, 0, 0.5f);
    boxed->redraw();
    ASSERT_EQ(boxed->vertices.size, 12u); // background quad, then the glyph
    // The background takes its texture coordinates from the atlas's white pixel, so its colour
    // shows unchanged while it shares the texture with the glyphs.
    EXPECT_EQ(boxed->vertices[0].uv, atlas->whitePixelUv);
    CQuad box = quadsOf(boxed->vertices)[0];
    EXPECT_FLOAT_EQ(box.right - box.left, 40);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 14);
}

TEST_F(CaptionLayout, SettersMarkTheCaptionAndItsBatch)
{
    Hud::Caption* score = caption("0", 2, 562, 440, 14);
    // A new caption is marked already. This upload clears the marks, so those found after
    // setText() can only come from it.
    screen->uploadVertices(false);
    ASSERT_FALSE(score->dirty);
    ASSERT_FALSE(screen->batchesDirty);
    score->setText("100");
    EXPECT_TRUE(score->dirty);
    EXPECT_TRUE(screen->batchesDirty);
    EXPECT_TRUE(screen->batches.at(0)->needsRedraw);
    screen->uploadVertices(false);
    // Three glyphs of six vertices each.
    EXPECT_EQ(screen->uploaded().size(), 18u);
}

// A kerning pair changes the gap between its two characters, not the gap
// after the second one.
TEST(CaptionKerning, PairMovesTheRightGlyphTowardItsLeftNeighbour)
{
    HudTest::useFixtureGroup();
    HudTest::declareTexture("kerning.png", HudTest::FIXTURE_GROUP, 64, 16);
    std::unique_ptr<Hud::Atlas> atlas(OGRE_NEW Hud::Atlas("kerning.atlas", HudTest::FIXTURE_GROUP));
    // Declared after the atlas it draws from, so it is destroyed before it.
    CPlainContainer screen(atlas.get());
    Hud::Layer* layer = screen.createLayer(0);
    struct Case {
        const char* text;
        float width;
        // One entry for each quad. Spaces produce none, so "a b" has two.
        std::vector<float> lefts;
    };
    // a 7, b 8, c 6 wide; spacing 1; space 4; b after a: -2 instead of 1.
    const Case cases[] = {
        {"ab", 13, {0, 5}},
        {"abc", 20, {0, 5, 14}},
        {"ba", 16, {0, 9}},
        {"a b", 20, {0, 12}},
        {"aab", 21, {0, 8, 13}},
    };
    // In "ab" the b starts at 7 - 2 = 5 and ends at 13. In "abc" the c follows at 13 + 1 = 14,
    // with the normal spacing. "ba" is not a pair, so its a starts at 8 + 1 = 9. In "a b" the
    // space breaks the pair, and b starts at 7 + 4 + 1 = 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Hud::Caption* caption = layer->createCaption(1, 0, 0, c.text);
        EXPECT_FLOAT_EQ(caption->measureText().x, c.width);
        caption->redraw();
        std::vector<CQuad> quads = quadsOf(caption->vertices);
        ASSERT_EQ(quads.size(), c.lefts.size());
        for (std::size_t i = 0; i < quads.size(); ++i)
            EXPECT_FLOAT_EQ(quads[i].left, c.lefts[i]);
    }
}
