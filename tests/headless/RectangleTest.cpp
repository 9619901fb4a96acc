/*
 * Checks the vertices and texture coordinates that a HUD rectangle builds from the game's atlas.
 * The fixture gives each test a new screen with one layer and uploads it once, so that a dirty
 * flag seen later comes from the test's own calls. Some tests call redraw() and read the
 * rectangle's own vertices; others let uploadVertices() do the redraw and read what reached the
 * screen's buffer.
 */
#include "tests/headless/HudHeadless.h"

#include "hud/Rectangle.h"

#include <memory>

using namespace TestSupport;
using HudTest::CPlainContainer;

namespace {

class HudRectangle : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        atlas = HudTest::loadGameAtlas();
        screen.reset(new CPlainContainer(atlas));
        layer = screen->createLayer(0);
        screen->uploadVertices(false);
    }

    Hud::Atlas* atlas = nullptr;
    std::unique_ptr<CPlainContainer> screen;
    Hud::Layer* layer = nullptr;
};

} // namespace

TEST_F(HudRectangle, BackgroundAndBorderStrips)
{
    Hud::Rectangle* box = layer->createRectangle(10, 20, 100, 50);
    box->redraw();
    // One quad is two triangles of three vertices.
    ASSERT_EQ(box->vertices.size, 6u);
    HudTest::CQuad quad = HudTest::quadsOf(box->vertices)[0];
    EXPECT_FLOAT_EQ(quad.left, 10);
    EXPECT_FLOAT_EQ(quad.top, 20);
    // Position plus size: 10 + 100 = 110, and 20 + 50 = 70 for the bottom.
    EXPECT_FLOAT_EQ(quad.right, 110);
    EXPECT_FLOAT_EQ(quad.bottom, 70);
    for (const Hud::Vertex& v : box->vertices)
        EXPECT_EQ(v.uv, atlas->whitePixelUv);

    box->borderWidth = 2;
    box->redraw();
    // Six vertices for the background and six for each of the four border strips: 6 + 4 * 6 = 30.
    EXPECT_EQ(box->vertices.size, 30u);
    // The strips reach the border's outer edge.
    float minX = 1e9f, maxY = -1e9f;
    for (const Hud::Vertex& v : box->vertices) {
        minX = std::min(minX, v.position.x);
        maxY = std::max(maxY, v.position.y);
    }
    // The border lies outside the box: 10 - 2 = 8 on the left, 70 + 2 = 72 at the bottom.
    EXPECT_FLOAT_EQ(minX, 8);
    EXPECT_FLOAT_EQ(maxY, 72);

    // A fully transparent top-left corner turns the whole background off.
    box->backgroundColours[Hud::CORNER_TOP_LEFT].a = 0;
    box->redraw();
    // Only the strips are left: 4 * 6 = 24.
    EXPECT_EQ(box->vertices.size, 24u);
}

TEST_F(HudRectangle, SpritesMapOntoTheWholeBox)
{
    Hud::Rectangle* picture = layer->createRectangle(144, 250, 512, 450);
    EXPECT_FALSE(screen->batchesDirty); // a new rectangle marks nothing
    picture->setBackgroundImage("gameover");
    EXPECT_TRUE(screen->batchesDirty);
    EXPECT_TRUE(picture->dirty);
    const Hud::Sprite& sprite = *atlas->sprite("gameover");
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(picture->cornerUvs[corner], sprite.cornerUvs[corner]);
    EXPECT_EQ(picture->cornerUvs[Hud::CORNER_BOTTOM_RIGHT],
              Ogre::Vector2(512.0f / atlas->atlasTexture->getWidth(),
                            450.0f / atlas->atlasTexture->getHeight()));

    // The upload clears batchesDirty, so the next check sees the effect of "none" alone.
    screen->uploadVertices(false);
    picture->setBackgroundImage("none");
    EXPECT_TRUE(screen->batchesDirty);
    for (const Ogre::Vector2& uv : picture->cornerUvs)
        EXPECT_EQ(uv, atlas->whitePixelUv);
}

// A picture the atlas lacks must not turn into an opaque white box.
TEST_F(HudRectangle, MissingSpriteIsLoggedAndDrawsNothing)
{
    Hud::Rectangle* picture = layer->createRectangle(144, 250, 512, 450);
    LogCapture log;
    picture->setBackgroundImage("GameOver"); // names are case-sensitive
    EXPECT_TRUE(log.contains("no sprite \"GameOver\""));
    screen->uploadVertices(false);
    EXPECT_EQ(picture->vertices.size, 0u);
    EXPECT_EQ(screen->uploaded().size(), 0u);

    picture->setBackgroundImage("loading");
    screen->uploadVertices(false);
    EXPECT_EQ(screen->uploaded().size(), 6u);
    // The third vertex of the quad is the one at the top-left corner.
    EXPECT_EQ(screen->uploaded()[2].uv, atlas->sprite("loading")->cornerUvs[Hud::CORNER_TOP_LEFT]);
}
