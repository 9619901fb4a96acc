// Explosions: the emitter's light, debris and flashes, each particle
// kind's life, the debris pieces and the random tables behind them.

#include "tests/headless/CombatFixture.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"

#include "app/LevelLifeCycle.h"
#include "app/World.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreSceneNode.h>

using namespace CombatTest;

namespace {

class ExplosionEffects : public CombatFixture {
protected:
    static CTheParticle* particle(int kind, float size = 1)
    {
        CTheParticle* p = startParticle(kind, 400, gPlayHeight, CAMERA_Z, size);
        EXPECT_NE(p, nullptr);
        return p;
    }

    // Ticks until the particle has finished (-1 past `limit`).
    static int lifeOf(CTheParticle* p, int limit = 1000)
    {
        for (int tick = 1; tick <= limit; ++tick) {
            p->update();
            if (p->finished)
                return tick;
        }
        return -1;
    }

    static void takeAll(int listId)
    {
        while (CObjectNode* node = gObjectLists[listId]->takeNext())
            gActiveNonCollideables->moveIn(node);
    }
};

TEST_F(ExplosionEffects, EmitterLightsDebrisAndTenFlashes)
{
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
    const int unstarted = -1;
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PARTICLES)
            static_cast<CTheParticle*>(node->nonCollideable())->particleKind = unstarted;
    CTheEmitter* emitter = startEmitter(400, gPlayHeight, CAMERA_Z, 1.0f);
    emitSparks(0, 400, gPlayHeight, CAMERA_Z);
    for (int tick = 0; tick < 10; ++tick)
        emitter->update();
    EXPECT_TRUE(emitter->finished) << "its ten ticks pass all the same";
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
        int cursor = (gParticleSizeCursor + 1) % 10;
        CTheParticle* flash = particle(PARTICLE_FLASH, size);
        float expected = size * gFlashScales[cursor] * (size > 1 ? 3 : 1);
        EXPECT_FLOAT_EQ(flash->scale, expected) << size;
        EXPECT_FLOAT_EQ(flash->scaleLimit, expected + 1);
        EXPECT_FLOAT_EQ(flash->billboard->getOwnWidth(), expected * gParticleSet->getDefaultWidth());
    }
}

TEST_F(ExplosionEffects, EachParticleKindLivesItsOwnLife)
{
    CTheParticle* flash = particle(PARTICLE_FLASH);
    float start = flash->scale;
    int growth = 0;
    while (flash->growing) {
        flash->update();
        ++growth;
    }
    EXPECT_NEAR(growth, 11, 1) << "grows by 0.1 a tick up to one more than it started";
    EXPECT_GT(flash->billboard->getPosition().y, gPlayHeight) << "and rises";
    int shrink = lifeOf(flash);
    EXPECT_NEAR(shrink, (start + 1) / 0.1f, 1.5f);

    CTheParticle* spark = particle(PARTICLE_SPARKS_FAR);
    EXPECT_FLOAT_EQ(spark->billboard->getPosition().y, gPlayHeight + 20);
    float sparkScale = spark->scale;
    spark->update();
    EXPECT_LT(spark->billboard->getPosition().z, CAMERA_Z) << "a far spark flies toward the far edge";
    EXPECT_NEAR(lifeOf(spark) + 1, sparkScale / 0.02f, 1.5f);

    CTheParticle* near = particle(PARTICLE_SPARKS_NEAR);
    near->update();
    EXPECT_GT(near->billboard->getPosition().z, CAMERA_Z);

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
    for (int tick = 0; tick < 40; ++tick) {
        flash->update();
        smoke->update();
    }
    EXPECT_EQ(flash->billboard->getColour(), Ogre::ColourValue::White);
    Ogre::ColourValue faded = smoke->billboard->getColour();
    EXPECT_LT(faded.a, 0.7f);
    EXPECT_FLOAT_EQ(faded.r, faded.a);
    EXPECT_FLOAT_EQ(faded.b, faded.a);
    EXPECT_NE(flash->billboard->getTexcoordRect(), smoke->billboard->getTexcoordRect())
        << "flames and smoke are different pictures of the atlas";

    smoke->start(PARTICLE_FLASH, 400, gPlayHeight, CAMERA_Z, 1);
    EXPECT_EQ(gParticleSet->getNumBillboards(), 2u) << "started again, it keeps its billboard";
    EXPECT_EQ(smoke->billboard->getColour(), Ogre::ColourValue::White) << "and shows a flame";

    // The whole pool in play at once: a billboard for each.
    while (startParticle(PARTICLE_PUFF, 400, gPlayHeight, CAMERA_Z, 1))
        ;
    EXPECT_EQ(gParticleSet->getNumBillboards(), size_t(activeOf(LIST_PARTICLES)));
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->homeListId == LIST_PARTICLES) {
            EXPECT_NE(static_cast<CTheParticle*>(node->nonCollideable())->billboard, nullptr);
        }
    deactivateAll();
    EXPECT_EQ(gParticleSet->getNumBillboards(), 0u) << "every billboard goes back with its particle";
}

TEST_F(ExplosionEffects, PiecesFlyAwayFromTheNearerWallAndTrailSmoke)
{
    struct Case {
        float x;
        bool left;
    } cases[] = {{700, true}, {100, false}};
    for (const Case& c : cases) {
        CObjectNode* node = gObjectLists[LIST_PIECES]->takeNext();
        auto* piece = static_cast<CThePiece*>(node->nonCollideable());
        piece->start(c.x, gPlayHeight, CAMERA_Z);
        gActiveNonCollideables->moveIn(node);
        int puffs = activeParticles(PARTICLE_PUFF);
        piece->update();
        EXPECT_EQ(piece->goLeft, c.left) << c.x;
        EXPECT_EQ(piece->position[0] < c.x, c.left) << c.x;
        EXPECT_GT(piece->position[2], CAMERA_Z) << "toward the near edge";
        EXPECT_EQ(activeParticles(PARTICLE_PUFF), puffs + 1);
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

} // namespace
