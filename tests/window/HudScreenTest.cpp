/*
 * Draws the HUD's captions and pictures in a real engine window and checks them pixel by pixel
 * against the atlas image they are cut from. Each test changes text, layers or rectangles, then
 * takes a screenshot through shoot(), which stores the picture and the background colour that the
 * expect helpers compare with. The helpers therefore need a shoot() after the last change. Other
 * tests read the vertices and the dirty flag of the screen directly, after a rendered frame or a
 * hand-made queue call.
 */
#include "hud/Atlas.h"
#include "hud/Caption.h"
#include "hud/Layer.h"
#include "hud/Manager.h"
#include "hud/Rectangle.h"
#include "hud/Screen.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowedOgre.h"
#include "tests/support/X11Session.h"

#include <OgreImage.h>
#include <OgreRenderQueue.h>
#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace TestSupport;

namespace {

const float WIDTH = 800, HEIGHT = 600;
const float HALF_WIDTH = WIDTH / 2, HALF_HEIGHT = HEIGHT / 2;
const int TOLERANCE = 3; // of 255, for the blend's rounding

int byteOf(float v)
{
    // Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and so 128.
    return int(std::lround(v * 255.0f));
}

// The HUD as world set-up builds it: the atlas "hud" from the engine's
// default group (res_hud lies in "Common"), one screen over the game
// viewport, one layer of index 0 with the score and lives captions.
class HudScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ogre.reset(new WindowedOgre("HudScreen"));
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("Common", true);
        // The location has to be in the group before the group is initialised, since initialising
        // is what scans it for scripts to parse.
        groups.addResourceLocation(gameDir() + "/res_hud", "FileSystem", "Common", false);
        groups.initialiseResourceGroup("Common");

        manager = OGRE_NEW Hud::Manager();
        atlas = manager->loadAtlas("hud", Ogre::RGN_DEFAULT);
        screen = manager->createScreen(ogre->viewport, "hud");
        ASSERT_NE(screen, nullptr);
        hudLayer = screen->createLayer(0);
        // With HEIGHT at 600 the score's top lies at 562 and the lives' at 581, which leaves five
        // pixels between the two 14-pixel rows.
        score = hudLayer->createCaption(14, 2.0f, HEIGHT - 38, "");
        score->setWidth(440);
        score->setHeight(14);
        lives = hudLayer->createCaption(14, 2.0f, HEIGHT - 19, "");
        lives->setWidth(60);
        lives->setHeight(14);
        atlasPicture.load("hud.png", "Common");
    }

    std::string shoot(const std::string& name)
    {
        std::string path = ogre->screenshot(name);
        shot = loadPicture(path);
        // The sample comes from the top right corner, so a test that compares with the background
        // must leave pixel (790, 10) uncovered.
        background = shot.getColourAt(790, 10, 0);
        return path;
    }

    // Every pixel of the caption's glyph quads must be the glyph's texel
    // blended over the background at the layer's strength; returns how many
    // pixels are mostly ink.
    int expectGlyphsDrawn(const Hud::Caption& caption, float strength)
    {
        int inked = 0;
        // A glyph is two triangles, six vertices, of which number 2 is the top left corner and
        // number 4 the bottom right. A caption without vertices gives no round of the loop and a
        // count of 0.
        for (std::size_t q = 0; q + 6 <= caption.vertices.size; q += 6) {
            const Hud::Vertex& topLeft = caption.vertices[q + 2];
            const Hud::Vertex& bottomRight = caption.vertices[q + 4];
            const int left = int(topLeft.position.x), top = int(topLeft.position.y);
            // Texture coordinates are fractions of the atlas, so multiplying by its size gives the
            // texel. Rounding keeps a product such as 63.9999 from slipping to the texel before.
            const int texelLeft = int(std::lround(topLeft.uv.x * atlasPicture.getWidth()));
            const int texelTop = int(std::lround(topLeft.uv.y * atlasPicture.getHeight()));
            for (int y = top; y < int(bottomRight.position.y); ++y)
                for (int x = left; x < int(bottomRight.position.x); ++x) {
                    float a = atlasPicture.getColourAt(texelLeft + x - left, texelTop + y - top, 0).a
                              * strength;
                    // Only the alpha of the glyph's texel counts, as the captions are drawn in
                    // white. At strength 0.5 a solid texel gives half white and half background.
                    Ogre::ColourValue expected = background * (1 - a) + Ogre::ColourValue::White * a;
                    expectPixel(x, y, expected);
                    // Both sides carry the strength, so a pixel counts as ink when its texel's own
                    // alpha is above 0.6, however dimmed the layer is.
                    inked += a > 0.6f * strength;
                }
        }
        return inked;
    }

    // The whole rectangle at 1:1 must show its sprite over the background.
    void expectSpriteDrawn(const Hud::Rectangle& picture, const std::string& spriteName)
    {
        const Hud::Sprite& sprite = *atlas->sprite(spriteName);
        const int texelLeft = int(std::lround(sprite.edgeLeft * atlasPicture.getWidth()));
        const int texelTop = int(std::lround(sprite.edgeTop * atlasPicture.getHeight()));
        int visibleRows = 0;
        // A picture may reach below the window, so rows from HEIGHT on are left out: the game over
        // picture runs from 250 to 700, and 350 of its rows are compared.
        for (int y = int(picture.top); y < int(std::min(picture.bottom, HEIGHT)); ++y, ++visibleRows)
            for (int x = int(picture.left); x < int(picture.right); ++x) {
                Ogre::ColourValue texel = atlasPicture.getColourAt(
                    texelLeft + x - int(picture.left), texelTop + y - int(picture.top), 0);
                // Unlike a glyph, a sprite brings its own colour, which is weighted by its alpha
                // over the background.
                Ogre::ColourValue expected = background * (1 - texel.a) + texel * texel.a;
                if (!expectPixel(x, y, expected))
                    return; // one report is enough
            }
        // Without this a picture lying wholly below the window would pass with nothing compared.
        EXPECT_GT(visibleRows, 0);
    }

    bool expectPixel(int x, int y, const Ogre::ColourValue& expected)
    {
        Ogre::ColourValue seen = shot.getColourAt(x, y, 0);
        bool near = std::abs(byteOf(seen.r) - byteOf(expected.r)) <= TOLERANCE
                    && std::abs(byteOf(seen.g) - byteOf(expected.g)) <= TOLERANCE
                    && std::abs(byteOf(seen.b) - byteOf(expected.b)) <= TOLERANCE;
        // Just the first five misfits of a test are reported, so that a wholly wrong picture does
        // not flood the output. From the sixth on a misfit returns false, which lets a caller
        // stop.
        if (!near && ++mismatches <= 5)
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << seen << ", expected "
                          << expected;
        return near || mismatches <= 5;
    }

    // Pixels of a box that no element covers keep the background.
    void expectBackground(int left, int top, int right, int bottom,
                          const std::vector<const Hud::Caption*>& except)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                bool covered = false;
                for (const Hud::Caption* caption : except)
                    for (std::size_t q = 0; q + 6 <= caption->vertices.size; q += 6)
                        covered = covered
                                  || (x >= caption->vertices[q + 2].position.x
                                      && x < caption->vertices[q + 4].position.x
                                      && y >= caption->vertices[q + 2].position.y
                                      && y < caption->vertices[q + 4].position.y);
                // The quads are half-open, as in the drawing loops: the right and bottom edges
                // already belong to the background.
                if (!covered)
                    expectPixel(x, y, background);
            }
    }

    std::unique_ptr<WindowedOgre> ogre;
    Hud::Manager* manager = nullptr;
    Hud::Atlas* atlas = nullptr;
    Hud::Screen* screen = nullptr;
    Hud::Layer* hudLayer = nullptr;
    Hud::Caption* score = nullptr;
    Hud::Caption* lives = nullptr;
    Ogre::Image atlasPicture;
    Ogre::Image shot;
    Ogre::ColourValue background;
    // Counts over the whole test and is not reset by a new screenshot.
    int mismatches = 0;
};

} // namespace

TEST_F(HudScreen, ScoreAndLivesCaptionsAreLegibleInTheBottomLeftCorner)
{
    score->setText("1234500");
    lives->setText("3");
    shoot("hud-captions");

    ASSERT_EQ(score->vertices.size, 7u * 6);
    ASSERT_EQ(lives->vertices.size, 6u);
    EXPECT_FLOAT_EQ(score->vertices[2].position.x, 2);
    EXPECT_FLOAT_EQ(score->vertices[2].position.y, 562);
    EXPECT_FLOAT_EQ(lives->vertices[2].position.y, 581);
    // Asks for more than eight inked pixels a digit on average, so blank glyphs that match a blank
    // part of the atlas do not pass.
    EXPECT_GT(expectGlyphsDrawn(*score, 1.0f), 7 * 8);
    EXPECT_GT(expectGlyphsDrawn(*lives, 1.0f), 8);
    // The box is wider than the score caption, which ends at 2 + 440 = 442, so stray drawing
    // beside the digits shows as well.
    expectBackground(0, 540, 460, 600, {score, lives});
}

TEST_F(HudScreen, GameOverPictureInItsOwnLayerOverTheDimmedCaptions)
{
    score->setText("1234500");
    lives->setText("0");
    hudLayer->setAlphaModifier(0.5f);
    Hud::Layer* overlay = screen->createLayer(0);
    // The helper compares one texel with one pixel, so the rectangle must have the sprite's own
    // size.
    Hud::Rectangle* picture = overlay->createRectangle(HALF_WIDTH - 256, HALF_HEIGHT - 50, 512, 450);
    picture->setBackgroundImage("gameover");
    shoot("hud-gameover");

    expectSpriteDrawn(*picture, "gameover");
    EXPECT_GT(expectGlyphsDrawn(*score, 0.5f), 7 * 8);

    // The picture goes with its layer.
    screen->destroyLayer(overlay);
    shoot("hud-gameover-gone");
    // The middle of the window, (400, 300), lay inside the picture, which spanned 144 to 656
    // across.
    expectPixel(int(HALF_WIDTH), int(HALF_HEIGHT), background);
}

TEST_F(HudScreen, LoadingPictureInItsOwnLayer)
{
    Hud::Layer* loading = screen->createLayer(0);
    Hud::Rectangle* picture = loading->createRectangle(50, HEIGHT - 125, 150, 50);
    picture->setBackgroundImage("loading");
    shoot("hud-loading");
    expectSpriteDrawn(*picture, "loading");
}

TEST_F(HudScreen, MapsPixelsOfTheWholeViewportToClipSpace)
{
    EXPECT_FLOAT_EQ(screen->width, WIDTH);
    EXPECT_FLOAT_EQ(screen->height, HEIGHT);
    EXPECT_FLOAT_EQ(screen->invWidth, 1 / WIDTH);
    EXPECT_FLOAT_EQ(screen->invHeight, 1 / HEIGHT);
    // Room for 32 quads of six vertices.
    EXPECT_EQ(screen->vertexCapacity, 192u);

    // A layer of index 1 gets a batch apart from the captions' layer 0, so the batch read below
    // holds these two rectangles alone.
    Hud::Layer* layer = screen->createLayer(1);
    layer->createRectangle(0, 0, HALF_WIDTH, HALF_HEIGHT)->setBackgroundImage("none");
    layer->createRectangle(HALF_WIDTH, HALF_HEIGHT, HALF_WIDTH, HALF_HEIGHT)->setBackgroundImage("none");
    ogre->renderFrames(1);
    const Hud::VertexArray& clip = screen->batches.at(1)->vertices;
    ASSERT_EQ(clip.size, 12u);
    // Across, x / 400 - 1; down, 1 - y / 300, as clip space points up. The second rectangle's
    // vertices start at 6, so 7 is its top right corner and 10 its bottom right.
    EXPECT_EQ(clip[2].position, Ogre::Vector3(-1, 1, 0));  // pixel (0, 0)
    EXPECT_EQ(clip[4].position, Ogre::Vector3(0, 0, 0));   // pixel (400, 300)
    EXPECT_EQ(clip[7].position, Ogre::Vector3(1, 0, 0));   // pixel (800, 300)
    EXPECT_EQ(clip[6].position, Ogre::Vector3(0, -1, 0));  // pixel (400, 600)
    EXPECT_EQ(clip[10].position, Ogre::Vector3(1, -1, 0)); // pixel (800, 600)
}

TEST_F(HudScreen, DrawsOnlyAtTheEndOfItsOwnViewportsOverlayQueue)
{
    Hud::Layer* layer = screen->createLayer(0);
    layer->createRectangle(0, 0, WIDTH, HEIGHT)->setBackgroundImage("none");
    bool repeat = false;
    for (Ogre::uint8 group : {Ogre::uint8(Ogre::RENDER_QUEUE_OVERLAY - 1), Ogre::uint8(Ogre::RENDER_QUEUE_OVERLAY + 1)}) {
        // No frame has been drawn yet, so the batches are still dirty; drawing would clear the
        // flag, and its staying up shows that the neighbouring queue groups are passed over.
        screen->renderQueueEnded(group, "", repeat);
        EXPECT_TRUE(screen->batchesDirty) << int(group);
    }
    screen->visible = false;
    ogre->renderFrames(1);
    EXPECT_TRUE(screen->batchesDirty);

    // A second viewport of the same scene over the right half: the screen
    // belongs to the first and must not draw into the second.
    Ogre::Viewport* second = ogre->window->addViewport(ogre->camera, 1, 0.5f, 0, 0.5f, 1);
    second->setBackgroundColour(Ogre::ColourValue(1, 0, 0));
    screen->visible = true;
    // The background sample now falls in the red right half, so the pixels below are compared with
    // fixed colours.
    shoot("hud-two-viewports");
    EXPECT_FALSE(screen->batchesDirty);
    expectPixel(100, 300, Ogre::ColourValue::White);
    expectPixel(700, 300, Ogre::ColourValue::Red);
}

TEST_F(HudScreen, ResizedViewportRebuildsEveryVisibleElement)
{
    score->setText("1");
    // This frame builds the caption's single glyph, six vertices, and leaves nothing pending that
    // could explain the later rebuild.
    ogre->renderFrames(1);
    score->text = "12"; // behind the setter's back: only a full rebuild sees it
    ogre->viewport->setDimensions(0, 0, 0.8f, 0.8f);
    ogre->renderFrames(1);
    EXPECT_FLOAT_EQ(screen->width, 640);
    EXPECT_FLOAT_EQ(screen->height, 480);
    EXPECT_FLOAT_EQ(screen->invWidth, 1.0f / 640);
    // Two glyphs of six vertices; a caption left as it was would still have six.
    EXPECT_EQ(score->vertices.size, 12u);
}
