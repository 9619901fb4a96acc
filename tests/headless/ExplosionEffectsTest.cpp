// Explosions: the emitter's light, debris and flashes, each particle
// kind's life, the debris pieces and the random tables behind them; the one
// set that draws the particles, and the atlas pictures it shows.

#include "tests/headless/CombatFixture.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"

#include "app/LevelLifeCycle.h"
#include "app/World.h"
#include "objects/ParticleSet.h"
#include "tests/support/PlainArchives.h"
#include "tests/support/TestPaths.h"

#include <OgreArchiveManager.h>
#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace CombatTest;

namespace {

// The tests tick single objects by calling update on them rather than running whole frames, so one
// object's life can be counted while the others stand still and stay in the active list.
class ExplosionEffects : public CombatFixture {
protected:
    // Starts at one fixed spot, (400, gPlayHeight, CAMERA_Z), so the tests can measure offsets and
    // drift against known numbers.
    static CTheParticle* particle(int kind, float size = 1)
    {
        CTheParticle* p = startParticle(kind, 400, gPlayHeight, CAMERA_Z, size);
        EXPECT_NE(p, nullptr);
        return p;
    }

    // Ticks until the particle has finished (-1 past `limit`).
    static int lifeOf(CTheParticle* p, int limit = 1000)
    {
        // Counting from 1 includes the update that sets finished, so the result is the number of
        // updates made here. Updates made before the call have to be added by the caller.
        for (int tick = 1; tick <= limit; ++tick) {
            p->update();
            if (p->finished)
                return tick;
        }
        return -1;
    }

    // Notes what a frame would draw but keeps it out of the queue: without
    // a render system no technique could draw it.
    struct CQueueWatch : Ogre::RenderQueue::RenderableListener {
        bool renderableQueued(Ogre::Renderable* renderable, Ogre::uint8, Ogre::ushort, Ogre::Technique**,
                              Ogre::RenderQueue*) override
        {
            queued.push_back(renderable);
            return false;
        }
        std::vector<Ogre::Renderable*> queued;
    };

    // Empties a pool by moving its free nodes into the active list without starting their objects,
    // until takeNext returns null. The nodes keep their homeListId, which is how a test can still
    // find them there.
    static void takeAll(int listId)
    {
        while (CObjectNode* node = gObjectLists[listId]->takeNext())
            gActiveNonCollideables->moveIn(node);
    }
};

TEST_F(ExplosionEffects, EmitterLightsDebrisAndTenFlashes)
{
    // Setting the toggle fixes where the alternation begins: the three emitters below then throw
    // 2, 1 and 2 pieces, for totals of 2, 3 and 5.
    gTwoPiecesToggle = true;
    CTheEmitter* emitter = startEmitter(400, gPlayHeight, CAMERA_Z, 1.0f);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(activeOf(LIST_LIGHTS), 1);
    EXPECT_EQ(gActiveLightCount, 1);
    EXPECT_EQ(activeOf(LIST_PIECES), 2);
    startEmitter(400, gPlayHeight, CAMERA_Z, 1.0f);
    EXPECT_EQ(activeOf(LIST_PIECES), 3) << "two pieces, then one";
    EXPECT_EQ(activeOf(LIST_LIGHTS), 2) << "a light while at most one is lit";
    startEmitter(400, gPlayHeight, CAMERA_Z, 1.0f);
    EXPECT_EQ(activeOf(LIST_PIECES), 5) << "then two again";
    EXPECT_EQ(activeOf(LIST_LIGHTS), 2) << "no light while two are lit";

    // Only the emitter is updated, so no flash can run out between the two counts and their
    // difference is what the emitter started in that tick. The tenth update, tick 9, has to be the
    // one that finishes it.
    int flashes = 0;
    for (int tick = 0; tick < 10; ++tick) {
        int before = activeParticles(PARTICLE_FLASH);
        emitter->update();
        flashes += activeParticles(PARTICLE_FLASH) - before;
        EXPECT_EQ(emitter->finished, tick == 9) << tick;
    }
    EXPECT_EQ(flashes, 10);
}

TEST_F(ExplosionEffects, FullParticlePoolSkipsFlashesAndSparks)
{
    // Every particle is in use, each marked with a kind no start gives.
    takeAll(LIST_PARTICLES);
    // Starting a particle writes its kind, so a particle that was wrongly taken while in use would
    // no longer carry this mark. Counting active particles could not show that, since the count
    // would stay the same.
    const int unstarted = -1;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PARTICLES)
            static_cast<CTheParticle*>(node->nonCollideable())->particleKind = unstarted;
    CTheEmitter* emitter = startEmitter(400, gPlayHeight, CAMERA_Z, 1.0f);
    emitSparks(0, 400, gPlayHeight, CAMERA_Z);
    for (int tick = 0; tick < 10; ++tick)
        emitter->update();
    EXPECT_TRUE(emitter->finished) << "its ten ticks pass all the same";
    // Walks the same nodes again and counts those whose mark has been overwritten, by the
    // emitter's flashes or by the sparks.
    int started = 0;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PARTICLES)
            started += static_cast<CTheParticle*>(node->nonCollideable())->particleKind != unstarted;
    EXPECT_EQ(started, 0) << "no particle in use was started again";
}

TEST_F(ExplosionEffects, FlashSizeFromTheTables)
{
    EXPECT_FLOAT_EQ(gFlashScales[0], 40.0f / 200) << "a default billboard set is 200 wide";
    for (float size : {1.0f, 1.7f}) {
        // Has to be read before the start, which moves the cursor on by one and then uses the
        // entry it lands on. The table wraps after ten entries: a cursor at 9 leads to entry 0.
        int cursor = (gParticleSizeCursor + 1) % 10;
        CTheParticle* flash = particle(PARTICLE_FLASH, size);
        // A size above 1 is tripled on top of its own factor: with the table entry 0.2, size 1
        // gives 0.2, while size 1.7 gives 1.7 * 0.2 * 3 = 1.02.
        float expected = size * gFlashScales[cursor] * (size > 1 ? 3 : 1);
        EXPECT_FLOAT_EQ(flash->scale, expected) << size;
        EXPECT_FLOAT_EQ(flash->scaleLimit, expected + 1);
        // The width shown is the scale times the set's default width, so an entry of 0.2 at size 1
        // makes a flash 40 wide in a set of 200.
        EXPECT_FLOAT_EQ(flash->billboard->getOwnWidth(), expected * gParticleSet->getDefaultWidth());
    }
}

TEST_F(ExplosionEffects, EachParticleKindLivesItsOwnLife)
{
    // The start scale comes from a table and differs between flashes, so it is kept here to work
    // out how long the shrinking should take.
    CTheParticle* flash = particle(PARTICLE_FLASH);
    float start = flash->scale;
    int growth = 0;
    while (flash->growing) {
        flash->update();
        ++growth;
    }
    // One unit at 0.1 a tick is ten steps; the expected 11 and its tolerance leave room for
    // rounding and for the tick that notices the limit.
    EXPECT_NEAR(growth, 11, 1) << "grows by 0.1 a tick up to one more than it started";
    EXPECT_GT(flash->billboard->getPosition().y, gPlayHeight) << "and rises";
    int shrink = lifeOf(flash);
    // Shrinking runs from the limit, start + 1, down to nothing at 0.1 a tick: a flash that
    // started at 0.2 takes about 1.2 / 0.1 = 12 ticks.
    EXPECT_NEAR(shrink, (start + 1) / 0.1f, 1.5f);

    CTheParticle* spark = particle(PARTICLE_SPARKS_FAR);
    EXPECT_FLOAT_EQ(spark->billboard->getPosition().y, gPlayHeight + 20);
    float sparkScale = spark->scale;
    spark->update();
    EXPECT_LT(spark->billboard->getPosition().z, CAMERA_Z) << "a far spark flies toward the far edge";
    // The 1 added is the update already made above. A spark loses 0.02 of scale a tick, so a scale
    // of 1 would last 50 ticks.
    EXPECT_NEAR(lifeOf(spark) + 1, sparkScale / 0.02f, 1.5f);

    CTheParticle* near = particle(PARTICLE_SPARKS_NEAR);
    near->update();
    EXPECT_GT(near->billboard->getPosition().z, CAMERA_Z);

    // The kind starts as a light puff and changes within its life: two updates leave it light and
    // the third turns it dark, after which only the fade remains.
    CTheParticle* puff = particle(PARTICLE_PUFF);
    puff->update();
    puff->update();
    EXPECT_FALSE(puff->darkened);
    puff->update();
    EXPECT_TRUE(puff->darkened) << "past 0.2 it turns to smoke";
    EXPECT_NEAR(lifeOf(puff), 99, 1.5f) << "and fades in 100 ticks";

    CTheParticle* flame = particle(PARTICLE_TRAIL_FIRE);
    EXPECT_FLOAT_EQ(flame->billboard->getPosition().x, 405);
    EXPECT_FLOAT_EQ(flame->billboard->getPosition().z, CAMERA_Z - 5);
    // The flame's 30 ticks are used up exactly, with the change to smoke still to come, so the
    // life counted next is that of the smoke alone.
    for (int tick = 0; tick < 30; ++tick)
        flame->update();
    EXPECT_FALSE(flame->darkened) << "a flame for 30 ticks";
    EXPECT_NEAR(lifeOf(flame), 100, 1.5f) << "then smoke for 100";

    CTheParticle* smoke = particle(PARTICLE_TRAIL_SMOKE);
    EXPECT_TRUE(smoke->darkened);
    EXPECT_NEAR(lifeOf(smoke), 100, 1.5f);
}

// Flames add their light and smoke fades through one premultiplied blend:
// a flame keeps the plain white colour, smoke scales colour and alpha alike.
TEST_F(ExplosionEffects, EveryParticleIsABillboardOfOneSet)
{
    ASSERT_NE(gParticleSet, nullptr);
    EXPECT_EQ(gParticleSet->getNumBillboards(), 0u);
    CTheParticle* flash = particle(PARTICLE_FLASH);
    CTheParticle* smoke = particle(PARTICLE_TRAIL_SMOKE);
    EXPECT_EQ(gParticleSet->getNumBillboards(), 2u);
    EXPECT_EQ(gParticleNode->getParent(), gRootNode) << "the set is in the scene";
    // Forty ticks are well into the smoke's life of about a hundred: a straight fade from 1 would
    // stand near 0.6, under the 0.7 asked for below. The flash gets the same ticks and must not
    // lose any colour.
    for (int tick = 0; tick < 40; ++tick) {
        flash->update();
        smoke->update();
    }
    EXPECT_EQ(flash->billboard->getColour(), Ogre::ColourValue::White);
    Ogre::ColourValue faded = smoke->billboard->getColour();
    EXPECT_LT(faded.a, 0.7f);
    // Colour equal to alpha is what premultiplied blending needs. If only alpha fell, the smoke
    // would add more and more light as it faded.
    EXPECT_FLOAT_EQ(faded.r, faded.a);
    EXPECT_FLOAT_EQ(faded.b, faded.a);
    EXPECT_NE(flash->billboard->getTexcoordRect(), smoke->billboard->getTexcoordRect())
        << "flames and smoke are different pictures of the atlas";

    // Restarting without going back to the pool first must reuse the billboard already held, or
    // the set would gain one that no particle gives back. It must also undo the faded colour left
    // by the smoke.
    smoke->start(PARTICLE_FLASH, 400, gPlayHeight, CAMERA_Z, 1);
    EXPECT_EQ(gParticleSet->getNumBillboards(), 2u) << "started again, it keeps its billboard";
    EXPECT_EQ(smoke->billboard->getColour(), Ogre::ColourValue::White) << "and shows a flame";

    // The whole pool in play at once: a billboard for each.
    while (startParticle(PARTICLE_PUFF, 400, gPlayHeight, CAMERA_Z, 1))
        ;
    // The loop above ends when the pool has no particle left, so this compares the set's
    // billboards with the whole pool and shows that the set can hold one for each.
    EXPECT_EQ(gParticleSet->getNumBillboards(), size_t(activeOf(LIST_PARTICLES)));
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PARTICLES) {
            EXPECT_NE(static_cast<CTheParticle*>(node->nonCollideable())->billboard, nullptr);
        }
    deactivateAll();
    EXPECT_EQ(gParticleSet->getNumBillboards(), 0u) << "every billboard goes back with its particle";
}

// Smoke covers what lies behind it, so the one set draws its billboards
// from the farthest from the eye to the nearest, as the scene orders
// separate objects. A puff off to the side lies nearer along the view than
// the one straight ahead, yet farther from the eye.
TEST_F(ExplosionEffects, TheSetDrawsItsParticlesFromTheFarthestToTheNearest)
{
    // The places are laid out from the camera's own position and axes, so the test does not depend
    // on where the camera stands or how it is tilted.
    const Ogre::Vector3 eye = gCamera->getDerivedPosition();
    const Ogre::Vector3 ahead = gCamera->getDerivedDirection(), right = gCamera->getDerivedRight();
    struct Place {
        float along, across; // the view
    };
    // By distance from the eye the places rank 500, 488, 300, 250, 100, where 488 is the root of
    // 280² + 400². By depth along the view the same places read 500, 280, 300, 200, 100, which is
    // out of order, so the two ways of sorting can be told apart.
    const Place places[] = {{300, 0}, {100, 0}, {280, 400}, {200, -150}, {500, 0}};
    for (const Place& place : places) {
        const Ogre::Vector3 at = eye + place.along * ahead + place.across * right;
        particle(PARTICLE_TRAIL_SMOKE)->billboard->setPosition(at);
    }
    // As the scene hands the set to a frame it draws.
    Ogre::RenderQueue queue;
    CQueueWatch watch;
    queue.setRenderableListener(&watch);
    // The set sorts its billboards for the camera when it is asked to fill a render queue, so
    // their order is read by index only after this call.
    queue.processVisibleObject(gParticleSet, gCamera, false, nullptr);
    ASSERT_EQ(watch.queued, std::vector<Ogre::Renderable*>{gParticleSet}) << "one batch";

    std::vector<float> distances, alongView;
    const Ogre::Affine3& toWorld = gParticleNode->_getFullTransform();
    for (int i = 0; i < gParticleSet->getNumBillboards(); ++i) {
        // Billboard positions are relative to the set's node, while the eye is in world space, so
        // they are transformed before being measured.
        const Ogre::Vector3 at = toWorld * gParticleSet->getBillboard(unsigned(i))->getPosition();
        distances.push_back(eye.distance(at));
        alongView.push_back((at - eye).dotProduct(ahead));
    }
    // Reverse iterators turn the ascending test into a descending one: read from the last
    // billboard to the first, the distances must not fall.
    EXPECT_TRUE(std::is_sorted(distances.rbegin(), distances.rend())) << "back to front";
    // Guards the test itself: if the places were changed so that both orders agreed, the check
    // above would no longer prove which one the set uses.
    EXPECT_FALSE(std::is_sorted(alongView.rbegin(), alongView.rend())) << "not by depth along the view";
}

TEST_F(ExplosionEffects, PiecesFlyAwayFromTheNearerWallAndTrailSmoke)
{
    struct Case {
        float x;
        bool left;
    } cases[] = {{700, true}, {100, false}};
    for (const Case& c : cases) {
        // The piece is taken from its pool and started by hand, because the test has to choose the
        // x that decides its direction.
        CObjectNode* node = gObjectLists[LIST_PIECES]->takeNext();
        auto* piece = static_cast<CThePiece*>(node->nonCollideable());
        piece->start(c.x, gPlayHeight, CAMERA_Z);
        gActiveNonCollideables->moveIn(node);
        int puffs = activeParticles(PARTICLE_PUFF);
        piece->update();
        EXPECT_EQ(piece->goLeft, c.left) << c.x;
        // At 700 the piece must have moved to a smaller x, at 100 to a larger one, so both the
        // flag and the actual movement are checked.
        EXPECT_EQ(piece->position[0] < c.x, c.left) << c.x;
        EXPECT_GT(piece->position[2], CAMERA_Z) << "toward the near edge";
        EXPECT_EQ(activeParticles(PARTICLE_PUFF), puffs + 1);
        // Begins at 1 for the update already made. The bound of 1000 ends the loop if the piece
        // never finishes, and the check after it then fails instead of hanging.
        int ticks = 1;
        while (!piece->finished && ticks < 1000) {
            piece->update();
            ++ticks;
        }
        EXPECT_TRUE(piece->finished);
        EXPECT_GT(piece->position[2], gOuterZMax);
    }
}

TEST_F(ExplosionEffects, RandomTablesKeepTheirShapes)
{
    for (int i = 0; i < EMITTER_DIRECTIONS; ++i) {
        // The directions repeat in groups of eight: the first four go right, even ones go toward
        // positive z, and 0, 1, 6 and 7 rise while 2 to 5 stay flatter. Entry 13 is p = 5, so it
        // goes left, toward negative z, with y from -5 to 2.
        int p = i % 8;
        const Ogre::Vector3& d = gEmitterDirections[i];
        EXPECT_EQ(d.x > 0, p < 4) << i;
        EXPECT_GE(std::abs(d.x), 4);
        EXPECT_LE(std::abs(d.x), 24);
        EXPECT_EQ(d.z > 0, p % 2 == 0) << i;
        if (p <= 1 || p >= 6) {
            EXPECT_GE(d.y, 2);
            EXPECT_LE(d.y, 9);
        } else {
            EXPECT_GE(d.y, -5);
            EXPECT_LE(d.y, 2);
        }
    }
    for (int i = 0; i < SPARK_ENTRIES; ++i) {
        // Turning the z axis by the spin and measuring the angle back to it gives the spark's
        // spread whatever axis the spin uses. Near sparks stay within 24 degrees of +z, far ones
        // within 25 degrees of -z; the 0.01 allows for rounding.
        float near = (gSparkNearSpins[i] * Ogre::Vector3::UNIT_Z).angleBetween(Ogre::Vector3::UNIT_Z).valueDegrees();
        EXPECT_LE(near, 24.01f) << i;
        float far = (gSparkFarSpins[i] * Ogre::Vector3::UNIT_Z).angleBetween(Ogre::Vector3::UNIT_Z).valueDegrees();
        EXPECT_GE(far, 155 - 0.01f) << i;
        EXPECT_TRUE(gSparkVelocities[i].z == 1 || gSparkVelocities[i].z == 2);
    }
    for (int i = 0; i < TRAIL_ENTRIES; ++i) {
        EXPECT_GE(gTrailDrifts[i], 0.29f);
        EXPECT_LE(gTrailDrifts[i], 0.91f);
    }
}

// The effects atlas as the asset tool paints it into the game's archive.
Ogre::Image paintedAtlas()
{
    const std::string zip = TestSupport::makeScratchDir("effect-atlas") + "common.zip";
    // The game's archive is first written out as a plain zip in a scratch directory, since Ogre's
    // Zip archive cannot read the scrambled form.
    EXPECT_TRUE(TestSupport::unscrambleArchive(TestSupport::gameDir() + "/res/common.oz", zip));
    Ogre::Archive* archive = Ogre::ArchiveManager::getSingleton().load(zip, "Zip", true);
    Ogre::Image atlas;
    atlas.load(archive->open("effects.png"), "png");
    // Unloading has to wait until the image is decoded, because the stream reads from the archive.
    // The image keeps its own pixels, so it outlives the archive.
    Ogre::ArchiveManager::getSingleton().unload(archive);
    return atlas;
}

// What a rectangle of the atlas shows. Its colours are premultiplied, and
// a flame keeps no alpha: a pixel's cover is its strongest channel.
struct CPictureSeen {
    float cover = 0;       // summed over the rectangle
    Ogre::Vector2 centre;  // of the cover, in texture coordinates
    float alphaShare = 0;  // of the cover: none for a flame, all for smoke
    Ogre::ColourValue tint; // mean colour under the cover
    float edgeCover = 0;   // the most of any pixel along the rectangle's edge
};

CPictureSeen seen(const Ogre::Image& atlas, const Ogre::FloatRect& rect)
{
    const float width = float(atlas.getWidth()), height = float(atlas.getHeight());
    // Rounding, not truncating, keeps a corner on its pixel when the float product lands just
    // below it: 63.9999 becomes 64, not 63. The right and bottom limits are exclusive.
    const int left = int(std::lround(rect.left * width)), right = int(std::lround(rect.right * width));
    const int top = int(std::lround(rect.top * height)), bottom = int(std::lround(rect.bottom * height));
    CPictureSeen picture;
    Ogre::Vector2 moment = Ogre::Vector2::ZERO;
    float alpha = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Ogre::ColourValue pixel = atlas.getColourAt(size_t(x), size_t(y), 0);
            // The strongest channel lets one measure serve both kinds: a flame pixel of (0.8, 0.4,
            // 0.1, 0) covers 0.8, and a smoke pixel of (0.2, 0.2, 0.2, 0.9) covers 0.9.
            const float cover = std::max({pixel.r, pixel.g, pixel.b, pixel.a});
            picture.cover += cover;
            // The half moves each sample to the pixel's middle. Two equal pixels at 0 and 1 then
            // average 1.0, the true middle of a span two pixels wide; without it every centre
            // would sit half a pixel too far up and left.
            moment += cover * Ogre::Vector2((float(x) + 0.5f) / width, (float(y) + 0.5f) / height);
            alpha += pixel.a;
            picture.tint += Ogre::ColourValue(pixel.r, pixel.g, pixel.b, 0);
            if (x == left || x == right - 1 || y == top || y == bottom - 1)
                picture.edgeCover = std::max(picture.edgeCover, cover);
        }
    // An empty or fully blank rectangle has no cover to divide by; its cover stays 0, which the
    // caller checks before using the other values.
    if (picture.cover > 0) {
        picture.centre = moment / picture.cover;
        picture.alphaShare = alpha / picture.cover;
        picture.tint /= picture.cover;
    }
    return picture;
}

using EffectAtlas = TestSupport::HeadlessTest;

// Each picture's rectangle holds that picture whole, centred, and nothing
// of another: the cells are told apart by what the tool paints in them.
TEST_F(EffectAtlas, EachPictureShowsItsOwnCellOfThePaintedAtlas)
{
    const Ogre::Image atlas = paintedAtlas();
    ASSERT_GT(atlas.getWidth(), 0u);
    enum Kind { FLAME, DARK_SMOKE, LIGHT_SMOKE };
    struct Case {
        EffectPicture picture;
        Kind kind;
    };
    const Case cases[] = {{PICTURE_ORANGE, FLAME},     {PICTURE_YELLOW, FLAME},      {PICTURE_DARK_1, DARK_SMOKE},
                          {PICTURE_DARK_2, DARK_SMOKE}, {PICTURE_LIGHT_1, LIGHT_SMOKE}, {PICTURE_LIGHT_2, LIGHT_SMOKE}};
    // Indexed by the picture's enum value, not by its place in cases, so the values must run from
    // 0 to 5. Keeping the results allows the pairs to be compared after the loop.
    std::vector<CPictureSeen> pictures(std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.picture));
        const Ogre::FloatRect rect = pictureRect(c.picture);
        // Comes before the pixels are read, since a rectangle reaching outside the atlas would
        // make seen ask for pixels that do not exist.
        ASSERT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= 1 && rect.bottom <= 1) << "within the atlas";
        const CPictureSeen picture = pictures[c.picture] = seen(atlas, rect);
        ASSERT_GT(picture.cover, 0) << "a picture is there";
        // A lumpy puff's cover lies a pixel or two off its middle.
        const Ogre::Vector2 pixel(1.0f / float(atlas.getWidth()), 1.0f / float(atlas.getHeight()));
        EXPECT_NEAR(picture.centre.x, (rect.left + rect.right) / 2, 4 * pixel.x) << "centred";
        EXPECT_NEAR(picture.centre.y, (rect.top + rect.bottom) / 2, 4 * pixel.y) << "centred";
        EXPECT_LT(picture.edgeCover, 0.1f) << "whole, faded out before the edge";
        // For smoke, where cover equals alpha, dividing by the cover has undone the
        // premultiplying, so this is the lightness of the smoke itself and not of its faded edges.
        const float lightness = (picture.tint.r + picture.tint.g + picture.tint.b) / 3;
        switch (c.kind) {
        case FLAME:
            EXPECT_LT(picture.alphaShare, 0.01f) << "a flame adds its light";
            break;
        case DARK_SMOKE:
            EXPECT_GT(picture.alphaShare, 0.99f) << "smoke covers";
            EXPECT_LT(lightness, 0.3f);
            break;
        case LIGHT_SMOKE:
            EXPECT_GT(picture.alphaShare, 0.99f) << "smoke covers";
            EXPECT_GT(lightness, 0.5f);
            break;
        }
    }
    // The two pictures of each kind, told apart.
    auto blueness = [&](EffectPicture picture) { return pictures[picture].tint.b - pictures[picture].tint.r; };
    // A sum of up to 3, unlike the mean of the same name in the loop; it is only used to rank the
    // two dark pictures.
    auto lightness = [&](EffectPicture picture) {
        return pictures[picture].tint.r + pictures[picture].tint.g + pictures[picture].tint.b;
    };
    EXPECT_GT(blueness(PICTURE_YELLOW), blueness(PICTURE_ORANGE)) << "the yellow flame is the paler";
    EXPECT_LT(lightness(PICTURE_DARK_2), lightness(PICTURE_DARK_1)) << "the second dark smoke is darker";
    EXPECT_GT(blueness(PICTURE_LIGHT_2), blueness(PICTURE_LIGHT_1)) << "the second light smoke is bluer";
}

} // namespace
