// The levels made below a picture: how many, their sizes, and that each
// pixel is the mean of the pixels above it.

#include "resources/MipmappedTextures.h"
#include "tests/support/HeadlessOgre.h"

#include <gtest/gtest.h>

using TestSupport::HeadlessTest;

TEST(MipmappedTextures, FullChainEndsAtOnePixelAlongTheLongerSide)
{
    struct Case {
        Ogre::uint32 width, height, levels;
    };
    // The count leaves out the picture itself. 8 x 8 goes through 4, 2 and 1, so 3; 5 x 3 goes
    // through 2 x 1 and 1 x 1, so 2. In 32 x 512 the long side alone decides, with 9 halvings.
    const Case cases[] = {{1, 1, 0}, {2, 1, 1}, {1, 2, 1}, {8, 8, 3}, {5, 3, 2}, {512, 384, 9}, {32, 512, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(fullMipmapChain(c.width, c.height), c.levels) << c.width << " x " << c.height;
}

using MipmappedTexturesImage = HeadlessTest;

TEST_F(MipmappedTexturesImage, EachLevelHalvesTheOneAboveIntoMeans)
{
    // Two 2 x 2 blocks side by side: one of greys 0, 40, 80, 120 (mean 60),
    // one all 200 with alpha 100.
    Ogre::Image picture(Ogre::PF_BYTE_RGBA, 4, 2);
    const Ogre::uint8 left[4] = {0, 40, 80, 120};
    for (Ogre::uint32 y = 0; y < 2; ++y)
        for (Ogre::uint32 x = 0; x < 4; ++x) {
            Ogre::uint8* pixel = picture.getData(x, y);
            // The left block reads its greys row by row: x 1, y 1 takes index 2 * 1 + 1 = 3, which
            // is 120.
            Ogre::uint8 grey = x < 2 ? left[2 * y + x] : 200;
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = x < 2 ? 255 : 100;
        }

    Ogre::Image chain = withMipmaps(picture, 2);
    ASSERT_EQ(chain.getNumMipmaps(), 2u);
    ASSERT_EQ(chain.getFormat(), Ogre::PF_BYTE_RGBA);
    EXPECT_EQ(chain.getPixelBox(0, 0).getColourAt(3, 1, 0), picture.getColourAt(3, 1, 0)) << "the picture stays on top";

    Ogre::PixelBox half = chain.getPixelBox(0, 1), single = chain.getPixelBox(0, 2);
    ASSERT_EQ(half.getWidth(), 2u);
    ASSERT_EQ(half.getHeight(), 1u);
    ASSERT_EQ(single.getWidth(), 1u);
    ASSERT_EQ(single.getHeight(), 1u);
    // One and a half steps of an 8-bit channel, to leave room for rounding. The second level is
    // made from already rounded values, so it is allowed twice as much.
    const float step = 1.5f / 255;
    EXPECT_NEAR(half.getColourAt(0, 0, 0).r, 60.0f / 255, step);
    EXPECT_NEAR(half.getColourAt(0, 0, 0).a, 1.0f, step);
    EXPECT_NEAR(half.getColourAt(1, 0, 0).g, 200.0f / 255, step);
    EXPECT_NEAR(half.getColourAt(1, 0, 0).a, 100.0f / 255, step);
    // (60 + 200) / 2 = 130, a plain mean: weighting by alpha would give about 99. The alpha is
    // (255 + 100) / 2 = 177.5.
    EXPECT_NEAR(single.getColourAt(0, 0, 0).b, 130.0f / 255, 2 * step);
    EXPECT_NEAR(single.getColourAt(0, 0, 0).a, 177.5f / 255, 2 * step);
}
