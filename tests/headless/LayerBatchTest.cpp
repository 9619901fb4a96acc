/*
 * Builds layers on a bare container and reads back the vertices it would draw. Captions and
 * rectangles hold their own vertices, a batch for each index gathers those of its layers, and
 * uploadVertices() joins the batches in index order into one vertex buffer. Setters mark what has
 * changed, so an upload without force rebuilds just the marked batches. Tests that look at these
 * marks therefore upload once first, to start from a settled state.
 */
#include "tests/headless/HudHeadless.h"

#include "hud/Caption.h"
#include "hud/Rectangle.h"

#include <memory>

using namespace TestSupport;
using HudTest::CPlainContainer;

namespace {

// The container is built on the atlas, so the atlas is loaded first. The fixture owns the
// container but not the atlas, and the container goes only after TearDown(), with the fixture's
// members.
class LayerBatch : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        atlas = HudTest::loadGameAtlas();
        screen.reset(new CPlainContainer(atlas));
    }

    // The pictures differ only in their left edge, which serves to recognise them among the
    // uploaded vertices.
    Hud::Rectangle* pictureOn(Hud::Layer* layer, float left)
    {
        Hud::Rectangle* picture = layer->createRectangle(left, 0, 10, 10);
        picture->setBackgroundImage("loading");
        return picture;
    }

    Hud::Atlas* atlas = nullptr;
    std::unique_ptr<CPlainContainer> screen;
};

} // namespace

TEST(GrowArray, DoublesFromOneAndKeepsItsBlockWhenCleared)
{
    Hud::GrowArray<int> values;
    std::vector<std::size_t> capacities;
    for (int i = 0; i < 5; ++i) {
        values.append(i);
        capacities.push_back(values.capacity);
    }
    // The third append finds 2 slots full and doubles to 4, the fourth fits, and the fifth doubles
    // to 8.
    EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(values[4], 4);
    values.clear();
    EXPECT_EQ(values.size, 0u);
    EXPECT_EQ(values.capacity, 8u);
}

TEST_F(LayerBatch, VertexBufferGrowsByPowersOfTwoAndNeverShrinks)
{
    EXPECT_EQ(screen->vertexCapacity, 192u);
    EXPECT_TRUE(screen->layers.empty());
    // 192 is the starting size and also the least. One vertex more goes to the next power of two,
    // 256, and 600 goes to 1024, where a later request for 10 leaves it.
    const std::pair<std::size_t, unsigned int> steps[] = {{192, 192}, {193, 256}, {600, 1024}, {10, 1024}};
    for (const auto& step : steps) {
        screen->ensureVertexCapacity(step.first);
        EXPECT_EQ(screen->vertexCapacity, step.second);
        EXPECT_EQ(screen->vertexBuffer->getNumVertices(), step.second);
        EXPECT_EQ(screen->vertexBuffer->getVertexSize(), 36u);
    }
    screen->destroyVertexBuffer();
    EXPECT_EQ(screen->vertexCapacity, 0u);
    // After destruction even a single vertex brings back the full 192, not a buffer of one.
    screen->ensureVertexCapacity(1);
    EXPECT_EQ(screen->vertexCapacity, 192u);
}

TEST_F(LayerBatch, LayersOfOneIndexShareABatchUntilTheLastGoes)
{
    Hud::Layer* first = screen->createLayer(0);
    Hud::Layer* second = screen->createLayer(0);
    ASSERT_EQ(screen->batches.size(), 1u);
    EXPECT_EQ(screen->batches.at(0)->layers.size(), 2u);
    // The upload settles the marks, so those found below were set by destroyLayer().
    screen->uploadVertices(false);

    screen->destroyLayer(first);
    ASSERT_EQ(screen->batches.size(), 1u);
    EXPECT_TRUE(screen->batches.at(0)->needsRedraw);
    EXPECT_TRUE(screen->batchesDirty);
    // A pointer already destroyed, or null, is ignored instead of freed again.
    screen->destroyLayer(first);
    screen->destroyLayer(nullptr);
    EXPECT_EQ(screen->layers.size(), 1u);

    screen->destroyLayer(second);
    EXPECT_TRUE(screen->batches.empty());
    EXPECT_TRUE(screen->layers.empty());
}

TEST_F(LayerBatch, IndexIsThePaintersOrderAndCreationOrderWithinIt)
{
    // Made first, but of index 1: drawn over everything of index 0.
    Hud::Layer* top = screen->createLayer(1);
    Hud::Layer* back = screen->createLayer(0);
    Hud::Layer* front = screen->createLayer(0);
    pictureOn(top, 300);
    pictureOn(back, 100);
    pictureOn(front, 200);
    // Within a layer, rectangles lie under captions whatever their order.
    front->createCaption(14, 500, 0, "1");
    pictureOn(front, 400);
    screen->uploadVertices(false);
    std::vector<Hud::Vertex> drawn = screen->uploaded();
    // Five quads of six vertices: four pictures and a caption of one character. Vertex 2 of each
    // quad lies on its left edge, so the lefts spell out the drawing order.
    ASSERT_EQ(drawn.size(), 30u);
    const float expectedLefts[] = {100, 200, 400, 500, 300};
    for (int quad = 0; quad < 5; ++quad)
        EXPECT_FLOAT_EQ(drawn[quad * 6 + 2].position.x, expectedLefts[quad]) << quad;
}

TEST_F(LayerBatch, HiddenOrEmptyLayersUploadNothing)
{
    Hud::Layer* hidden = screen->createLayer(0);
    screen->createLayer(0); // no elements
    pictureOn(hidden, 10);
    hidden->visible = false;
    screen->uploadVertices(false);
    EXPECT_EQ(screen->operation.vertexData->vertexCount, 0u);
}

TEST_F(LayerBatch, AlphaModifierScalesTheBatchNotTheElements)
{
    Hud::Layer* hud = screen->createLayer(0);
    Hud::Caption* score = hud->createCaption(14, 2, 562, "12");
    hud->setAlphaModifier(0.5f);
    screen->uploadVertices(false);
    // The modifier is applied to the batch's copy while the caption's own vertices stay at 1.
    // Otherwise a second modifier would multiply the first, and 0.5 could not be brought back to
    // 1.
    for (const Hud::Vertex& v : screen->uploaded())
        EXPECT_FLOAT_EQ(v.colour.a, 0.5f);
    for (const Hud::Vertex& v : score->vertices)
        EXPECT_FLOAT_EQ(v.colour.a, 1.0f);

    // Back to full strength without redrawing the caption.
    score->vertices[0].colour.r = 0.25f; // a redraw would undo this
    hud->setAlphaModifier(1.0f);
    screen->uploadVertices(false);
    EXPECT_FLOAT_EQ(screen->uploaded()[0].colour.a, 1.0f);
    EXPECT_FLOAT_EQ(screen->uploaded()[0].colour.r, 0.25f);

    // At 0 the layer adds nothing and its elements wait, still dirty.
    hud->setAlphaModifier(0.0f);
    score->setText("345");
    screen->uploadVertices(false);
    EXPECT_EQ(screen->uploaded().size(), 0u);
    // The mark has to survive this upload, or the layer would come back showing \"12\". With
    // \"345\" it brings three characters of six vertices, 18.
    EXPECT_TRUE(score->dirty);
    hud->setAlphaModifier(1.0f);
    screen->uploadVertices(false);
    EXPECT_EQ(screen->uploaded().size(), 18u);
}

TEST_F(LayerBatch, OnlyMarkedBatchesAreRebuiltUnlessForced)
{
    Hud::Layer* hud = screen->createLayer(0);
    Hud::Layer* overlay = screen->createLayer(1);
    Hud::Caption* score = hud->createCaption(14, 2, 562, "1");
    Hud::Caption* other = overlay->createCaption(14, 2, 100, "2");
    screen->uploadVertices(false);

    // Written behind the setters' back: only a forced rebuild picks it up.
    score->text = "12";
    other->setText("34");
    screen->uploadVertices(false);
    // Batch 0 still holds the 6 vertices of \"1\", while batch 1 has grown to 12, 18 together. The
    // forced upload then draws \"12\" as well and reaches 24.
    EXPECT_EQ(screen->batches.at(0)->vertices.size, 6u);
    EXPECT_EQ(screen->batches.at(1)->vertices.size, 12u);
    screen->uploadVertices(false); // nothing marked: nothing rebuilt
    EXPECT_EQ(screen->operation.vertexData->vertexCount, 18u);
    screen->uploadVertices(true);
    EXPECT_EQ(screen->batches.at(0)->vertices.size, 12u);
    EXPECT_EQ(screen->operation.vertexData->vertexCount, 24u);
}

TEST_F(LayerBatch, RebuildRegroupsEveryLayer)
{
    Hud::Layer* a = screen->createLayer(2);
    screen->createLayer(0);
    pictureOn(a, 0);
    screen->batches.at(2)->layers.clear(); // a batch that lost track of its layer
    // The batch no longer knows the layer, so the regrouping has to start from the container's own
    // list. The empty layer of index 0 gets its batch too but adds no vertices.
    screen->rebuildBatches();
    ASSERT_EQ(screen->batches.size(), 2u);
    EXPECT_EQ(screen->batches.at(2)->layers.front(), a);
    screen->uploadVertices(false);
    EXPECT_EQ(screen->uploaded().size(), 6u);
}
