/*
 * Plays explosions, sparks and smoke trails with pooled emitters, debris pieces and particles. An
 * emitter throws one or two pieces at once and then a flash per tick along a wandering path, while
 * each flying piece leaves a puff behind it on every tick. All particles draw through one shared
 * billboard set, so initShared must have built that set and the random tables before the first
 * particle starts. Starts step through those tables with cursors and toggles common to all
 * particles, which varies their look without new random numbers. Updates move the objects and
 * raise finished at the end of their run; deactivating a particle gives its billboard back, and
 * deactivating a piece takes its node out of the scene.
 */
#include "objects/Explosion.h"
#include "app/DrawnPoses.h"
#include "app/GameTime.h"
#include "app/ObjectPools.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "app/PoolStart.h"
#include "app/World.h"
#include "objects/FlashLight.h"
#include "objects/ParticleSet.h"
#include "objects/SceneParts.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdlib>

Ogre::Vector3 gEmitterDirections[EMITTER_DIRECTIONS];
float gFlashScales[PARTICLE_SCALES];
float gSparkScales[PARTICLE_SCALES];
Ogre::Vector3 gSparkVelocities[SPARK_ENTRIES];
Ogre::Quaternion gSparkNearSpins[SPARK_ENTRIES];
Ogre::Quaternion gSparkFarSpins[SPARK_ENTRIES];
float gTrailScales[TRAIL_ENTRIES];
float gTrailDrifts[TRAIL_ENTRIES];
// The cursors are moved on before they are read, so after a reset to 0 the first entry used is
// entry 1.
int gParticleSizeCursor = 0;
int gSparkCursor = 0;
int gTrailCursor = 0;
int gEmitterDirCursor = 0;
// Serves two choices: the colour of the next flame and which of two pictures the next smoke takes.
// Starting a flame therefore also changes the following smoke.
bool gFlashMaterialToggle = false;
bool gSmokeShadeToggle = false;
bool gTwoPiecesToggle = true;
Ogre::BillboardSet* gParticleSet = nullptr;
Ogre::SceneNode* gParticleNode = nullptr;

namespace {

constexpr int BURST_TICKS = 10;
// Sizes before division by the measured billboard width: if that width is 200, an entry of 40
// becomes a scale of 0.2.
constexpr float FLASH_BASE_SIZES[PARTICLE_SCALES] = {40, 60, 40, 50, 40, 50, 30, 50, 60, 30};
constexpr int SPARKS_PER_BURST = 5;
constexpr float SPARK_LIFT = 20;
constexpr float SPARK_SHRINK = 0.02f;
constexpr float FLASH_GROW_RATE = 0.1f;
constexpr float FLASH_RISE = 0.1f;
constexpr float BIG_FLASH_FACTOR = 3;
constexpr float PUFF_START_SCALE = 0.1f;
constexpr float PUFF_DARKEN_SCALE = 0.2f;
constexpr float PUFF_GROW_RATE = 0.1f;
constexpr float PUFF_SMOKE_GROW_RATE = 0.005f;
constexpr float SMOKE_FADE_RATE = 0.01f;
constexpr float TRAIL_OFFSET = 5;
constexpr float TRAIL_SIDE_DRIFT = 0.3f;
constexpr float TRAIL_SMOKE_GROWTH = 1.2f;
constexpr float TRAIL_SMOKE_GROW_RATE = 0.001f;
constexpr float TRAIL_FLAME_SECONDS = 0.5f;
constexpr float PIECE_WIDTH = 10;
constexpr float PIECE_DEPTH_ACCEL = 0.005f;
constexpr float PIECE_LEFT_FROM_X = 600; // pieces fly away from the nearer side wall
constexpr float PIECE_RIGHT_BELOW_X = 200;

// Both ends are included, so randomIn(-5, 2) gives one of eight values. high must not be below
// low: a span of zero would divide by zero.
int randomIn(int low, int high)
{
    return low + std::rand() % (high - low + 1);
}

int advance(int cursor, int count)
{
    return cursor + 1 < count ? cursor + 1 : 0;
}

// Orange and yellow flames in turn.
EffectPicture nextFlame()
{
    EffectPicture flame = gFlashMaterialToggle ? PICTURE_YELLOW : PICTURE_ORANGE;
    gFlashMaterialToggle = !gFlashMaterialToggle;
    return flame;
}

// Only reads the toggles; the caller flips them afterwards, or the same picture would come up
// again.
EffectPicture smokePicture(bool darkOnly)
{
    bool light = gSmokeShadeToggle && !darkOnly;
    if (light)
        return gFlashMaterialToggle ? PICTURE_LIGHT_1 : PICTURE_LIGHT_2;
    return gFlashMaterialToggle ? PICTURE_DARK_1 : PICTURE_DARK_2;
}

// Every particle is a billboard of one set: the whole of them is one batch.
// The set's node stands still, so each frame draws the billboards between
// ticks themselves.
void makeParticleSet()
{
    gParticleSet = createParticleSet(PARTICLE_POOL);
    // The node is left out of the scene here; the first particle started hangs it in.
    gParticleNode = gSceneManager->createSceneNode();
    gParticleNode->attachObject(gParticleSet);
    gDrawnPoses->drawBillboardsOf(gParticleSet);
}

void fillEmitterDirections()
{
    for (int i = 0; i < EMITTER_DIRECTIONS; ++i) {
        // The index picks one of eight sectors: p below 4 goes to +x, even p to +z, and p of 0, 1,
        // 6 or 7 climbs by 2 to 9 while the others get -5 to 2. Entry 10 has p = 2, so it heads to
        // +x and +z with little or no climb.
        int p = i % 8;
        float x = float(randomIn(4, 24));
        float y = (p <= 1 || p >= 6) ? float(randomIn(2, 9)) : float(randomIn(-5, 2));
        float z = float(randomIn(4, 24));
        gEmitterDirections[i] = Ogre::Vector3(p < 4 ? x : -x, y, p % 2 == 0 ? z : -z);
    }
}

void fillSparkTables()
{
    for (int i = 0; i < SPARK_ENTRIES; ++i) {
        // The velocity points straight along +z; the spins give it its direction. Near spins stay
        // within 24 degrees of +z, far spins within 25 degrees of -z.
        gSparkVelocities[i] = Ogre::Vector3(0, 0, float(randomIn(1, 2)));
        float near = float(randomIn(0, 24));
        if (std::rand() % 2 == 0)
            near = -near;
        gSparkNearSpins[i] = Ogre::Quaternion(Ogre::Degree(near), Ogre::Vector3::UNIT_Y);
        float far = std::rand() % 2 == 0 ? float(randomIn(155, 179)) : float(randomIn(180, 204));
        gSparkFarSpins[i] = Ogre::Quaternion(Ogre::Degree(far), Ogre::Vector3::UNIT_Y);
    }
}

void fillTrailTables()
{
    for (int i = 0; i < TRAIL_ENTRIES; ++i) {
        // The cast comes before the division, which would otherwise cut 1/10 to 3/10 down to zero.
        gTrailScales[i] = float(randomIn(1, 3)) / 10;
        gTrailDrifts[i] = float(randomIn(3, 9)) / 10;
    }
}

// The width of a billboard set holding one default billboard: the unit in
// which the flash and spark sizes are given.
float measureFlashWidth()
{
    Ogre::BillboardSet* probe = gSceneManager->createBillboardSet(1);
    probe->createBillboard(Ogre::Vector3::ZERO);
    float width = probe->getBoundingBox().getSize().x;
    gSceneManager->destroyBillboardSet(probe);
    return width;
}

} // namespace

// An emitter holds no scene object, and start sets the fields its update uses, so there is nothing
// to prepare or give back.
void CTheEmitter::reset() {}

void CTheEmitter::deactivate() {}

void CTheEmitter::start(float x, float y, float z, float startDrift)
{
    finished = false;
    // Adds a flash light only while at most one light is active, which limits the lights when many
    // explosions overlap.
    if (gActiveLightCount <= 1)
        startLight(x, y, z, gFlashRange, gFlashSpeed, LIGHT_YELLOW);
    // Explosions alternate between two pieces and one. If the pool has no piece to give, the loop
    // stops and the explosion goes on without it.
    int pieces = gTwoPiecesToggle ? 2 : 1;
    for (int i = 0; i < pieces; ++i)
        if (!startFromPool<CThePiece>(LIST_PIECES, [&](CThePiece* piece) { piece->start(x, y, z); }))
            break;
    gTwoPiecesToggle = !gTwoPiecesToggle;
    centre[0] = x;
    centre[1] = y;
    centre[2] = z;
    drift = startDrift;
    burstTicks = 0;
}

// One flash per tick for ten ticks, each a step further along the
// direction table.
void CTheEmitter::update()
{
    // Counts calls and not scaled time, so a burst lasts ten updates whatever gSpeedFactor is. The
    // centre moves inside the callback, so a tick without a free particle leaves it where it is.
    if (burstTicks < BURST_TICKS)
        startFromPool<CTheParticle>(LIST_PARTICLES, [&](CTheParticle* particle) {
            gEmitterDirCursor = advance(gEmitterDirCursor, EMITTER_DIRECTIONS);
            for (int axis = 0; axis < 3; ++axis)
                centre[axis] += drift * gEmitterDirections[gEmitterDirCursor][axis];
            // The drift is also the flash's size: a drift above 1 spreads the flashes wider and
            // triples their scale as well.
            particle->start(PARTICLE_FLASH, centre[0], centre[1], centre[2], drift);
        });
    ++burstTicks;
    if (burstTicks >= BURST_TICKS)
        finished = true;
}

CTheParticle::CTheParticle() = default;

void CTheParticle::initShared()
{
    fillSparkTables();
    fillTrailTables();
    fillEmitterDirections();
    makeParticleSet();
    float width = measureFlashWidth();
    for (int i = 0; i < PARTICLE_SCALES; ++i) {
        gFlashScales[i] = FLASH_BASE_SIZES[i] / width;
        gSparkScales[i] = float(randomIn(20, 119)) / width;
    }
}

// Drops a leftover billboard and rolls a new climb of 1 to 4 for puffs. The remaining values
// depend on the kind and are set in start.
void CTheParticle::reset()
{
    riseSpeed = FLASH_RISE;
    puffRiseSpeed = float(1 + randomIn(0, 3));
    colour = Ogre::ColourValue::White;
    removeBillboard();
}

// A particle started again while in play keeps its billboard.
void CTheParticle::show(EffectPicture picture)
{
    if (!billboard)
        billboard = gParticleSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
    // A billboard kept from an earlier run may have faded to nothing, so its colour has to be
    // restored.
    billboard->setColour(Ogre::ColourValue::White);
    billboard->setTexcoordRect(pictureRect(picture));
}

void CTheParticle::removeBillboard()
{
    if (billboard)
        gParticleSet->removeBillboard(billboard);
    // Clearing the pointer lets reset and deactivate both call this without removing the same
    // billboard twice.
    billboard = nullptr;
}

// Needs a billboard, so show must have run before. The scale is a multiple of the set's default
// width.
void CTheParticle::place(const Ogre::Vector3& at)
{
    float side = scale * gParticleSet->getDefaultWidth();
    billboard->setDimensions(side, side);
    billboard->setPosition(at);
}

void CTheParticle::start(int kind, float x, float y, float z, float size)
{
    finished = false;
    particleKind = kind;
    gParticleSizeCursor = advance(gParticleSizeCursor, PARTICLE_SCALES);
    switch (kind) {
    case PARTICLE_FLASH:
        show(nextFlame());
        scale = size * gFlashScales[gParticleSizeCursor];
        // The enlargement comes before the limit is taken, so big flashes also grow by 1. With a
        // table scale of 0.2 and size 2, the scale is 0.4, then 1.2, and the limit 2.2.
        if (size > 1)
            scale *= BIG_FLASH_FACTOR;
        scaleLimit = scale + 1;
        growRate = FLASH_GROW_RATE;
        growing = true;
        break;
    case PARTICLE_PUFF:
        darkened = false;
        show(PICTURE_ORANGE);
        alpha = 1;
        scale = PUFF_START_SCALE;
        growRate = PUFF_GROW_RATE;
        puffGrowRate = PUFF_SMOKE_GROW_RATE;
        // At a speed factor of 1 the puff takes two ticks as flame, from 0.1 to 0.2 to 0.3, and
        // turns to smoke on the third.
        scaleLimit = PUFF_DARKEN_SCALE;
        break;
    case PARTICLE_SPARKS_NEAR:
    case PARTICLE_SPARKS_FAR:
        gSparkCursor = advance(gSparkCursor, SPARK_ENTRIES);
        // Second step of the size cursor in this start, so successive sparks skip every other
        // size.
        gParticleSizeCursor = advance(gParticleSizeCursor, PARTICLE_SCALES);
        show(nextFlame());
        scale = gSparkScales[gParticleSizeCursor];
        velocity = gSparkVelocities[gSparkCursor];
        spin = kind == PARTICLE_SPARKS_NEAR ? gSparkNearSpins[gSparkCursor] : gSparkFarSpins[gSparkCursor];
        y += SPARK_LIFT;
        growRate = SPARK_SHRINK;
        break;
    case PARTICLE_TRAIL_FIRE:
    case PARTICLE_TRAIL_SMOKE:
        gTrailCursor = advance(gTrailCursor, TRAIL_ENTRIES);
        x += TRAIL_OFFSET;
        z -= TRAIL_OFFSET;
        if (kind == PARTICLE_TRAIL_FIRE) {
            darkened = false;
            show(nextFlame());
            scale = gTrailScales[gTrailCursor];
            fadeDelay = TRAIL_FLAME_SECONDS * gTicksPerSecond;
        } else {
            // Starts as smoke already, without delay, so it begins to fade on its first update.
            darkened = true;
            show(smokePicture(false));
            gFlashMaterialToggle = !gFlashMaterialToggle;
            gSmokeShadeToggle = !gSmokeShadeToggle;
            scale = TRAIL_SMOKE_GROWTH * gTrailScales[gTrailCursor];
            fadeDelay = 0;
        }
        alpha = 1;
        trailDrift = gTrailDrifts[gTrailCursor];
        break;
    default:
        break;
    }
    storePoint(position, Ogre::Vector3(x, y, z));
    place(Ogre::Vector3(x, y, z));
    // The set's node stands still: it needs hanging in again only after a
    // level build took it out, not a snap for every particle started.
    if (!gParticleNode->getParent())
        attachToRoot(gParticleNode);
    // A new billboard may be one another particle gave back, and a particle
    // started again keeps its own: either way its old place is not this one's.
    snapDrawnPose(billboard);
}

// Puffs take the dark smoke only; trail particles alternate dark and light.
void CTheParticle::darken(bool trail)
{
    billboard->setTexcoordRect(pictureRect(smokePicture(!trail)));
    gFlashMaterialToggle = !gFlashMaterialToggle;
    if (trail)
        gSmokeShadeToggle = !gSmokeShadeToggle;
    // Lets the fade at the end of update begin; until then the flame keeps its full colour.
    darkened = true;
}

void CTheParticle::update()
{
    // Works on a copy of the position, which is stored and passed to place once the kind's step is
    // done.
    Ogre::Vector3 at(position[0], position[1], position[2]);
    switch (particleKind) {
    case PARTICLE_FLASH:
        at.y += riseSpeed * gSpeedFactor;
        if (growing) {
            // At the limit the flash spends one tick without changing size, then shrinks at the
            // rate it grew and finishes at zero.
            if (scale >= scaleLimit)
                growing = false;
            else
                scale += growRate * gSpeedFactor;
        } else {
            scale -= growRate * gSpeedFactor;
            if (scale <= 0) {
                scale = 0;
                finished = true;
            }
        }
        break;
    case PARTICLE_PUFF:
        if (scale <= scaleLimit) {
            scale += growRate * gSpeedFactor;
            break;
        }
        if (!darkened)
            darken(false);
        at.y += puffRiseSpeed * gSpeedFactor;
        // At a speed factor of 1 the smoke fades from 1 to 0 in about a hundred ticks.
        alpha -= SMOKE_FADE_RATE * gSpeedFactor;
        scale += puffGrowRate * gSpeedFactor;
        break;
    case PARTICLE_SPARKS_NEAR:
    case PARTICLE_SPARKS_FAR:
        // The spin turns the +z velocity into the spark's own heading. Sparks do not fade; they
        // end when their scale has shrunk to zero.
        at += (spin * velocity) * gSpeedFactor;
        scale -= growRate * gSpeedFactor;
        if (scale <= 0) {
            scale = 0;
            finished = true;
        }
        break;
    case PARTICLE_TRAIL_FIRE:
    case PARTICLE_TRAIL_SMOKE: {
        at.x += TRAIL_SIDE_DRIFT * gSpeedFactor;
        float d = trailDrift * gSpeedFactor;
        at.y += d;
        at.z -= d;
        // The flame only drifts while its delay runs. The tick that uses up the delay still leaves
        // here, so the change to smoke comes on the next one.
        if (fadeDelay > 0) {
            fadeDelay -= gSpeedFactor;
            break;
        }
        if (!darkened) {
            // The same factor is applied in start to trails that begin as smoke, so both sorts
            // reach the same size for the same table entry.
            scale *= TRAIL_SMOKE_GROWTH;
            darken(true);
        }
        alpha -= SMOKE_FADE_RATE * gSpeedFactor;
        scale += TRAIL_SMOKE_GROW_RATE * gSpeedFactor;
        break;
    }
    default:
        break;
    }
    bool fades = particleKind == PARTICLE_PUFF || particleKind == PARTICLE_TRAIL_FIRE
                 || particleKind == PARTICLE_TRAIL_SMOKE;
    if (fades && darkened) {
        // Clamped before the colour is built, so a last step below zero does not reach the
        // billboard.
        if (alpha <= 0) {
            alpha = 0;
            finished = true;
        }
        // The atlas is premultiplied: the fade scales colour and alpha alike.
        colour = Ogre::ColourValue(alpha, alpha, alpha, alpha);
        billboard->setColour(colour);
    }
    storePoint(position, at);
    place(at);
}

void CTheParticle::deactivate()
{
    removeBillboard();
}

CThePiece::CThePiece()
{
    // Rolled once when the piece is built and kept through later resets, unlike the speeds below.
    slowRise = std::rand() % 2 == 1;
    entity = gSceneManager->createEntity("piece.mesh");
    // Debris is too small and quick for a shadow to show.
    entity->setCastShadows(false);
    node = gSceneManager->createSceneNode();
    node->attachObject(entity);
    // One factor for all three axes keeps the mesh's proportions: a mesh 2 wide is scaled by 5 to
    // reach 10.
    float s = PIECE_WIDTH / entity->getBoundingBox().getSize().x;
    node->setScale(s, s, s);
    entity->setMaterialName("piece");
    drawBeforeFloor(entity);
    node->yaw(Ogre::Degree(float(randomIn(0, 359))));
    node->pitch(Ogre::Degree(float(randomIn(0, 359))));
    node->roll(Ogre::Degree(float(randomIn(0, 359))));
}

// Rolls the piece's next flight. It has to run before start, which copies depthSpeedStart and may
// use preferLeft.
void CThePiece::reset()
{
    spinSpeed = float(randomIn(1, 10));
    sideSpeed = float(randomIn(3, 7));
    depthSpeedStart = float(randomIn(1, 5));
    riseSpeed = float(randomIn(1, 3));
    spinAxis = randomIn(0, 2);
    preferLeft = std::rand() % 2 == 1;
}

void CThePiece::start(float x, float y, float z)
{
    finished = false;
    depthAccel = 0;
    depthSpeed = depthSpeedStart;
    node->setPosition(x, y, z);
    attachToRoot(node);
    // A piece starting at x 700 goes left and one at x 100 goes right; from 200 to 600, both
    // included, the random preference decides.
    if (x > PIECE_LEFT_FROM_X)
        goLeft = true;
    else if (x >= PIECE_RIGHT_BELOW_X)
        goLeft = preferLeft;
    else
        goLeft = false;
}

void CThePiece::update()
{
    Ogre::Vector3 at = node->getPosition();
    at.x += (goLeft ? -sideSpeed : sideSpeed) * gSpeedFactor;
    at.y += (slowRise ? riseSpeed : 2 * riseSpeed) * gSpeedFactor;
    at.z += depthSpeed * gSpeedFactor;
    // The acceleration itself grows, so a piece drifts slowly at first and then rushes along +z.
    // At a speed factor of 1, twenty ticks add about 1.05 to its depth speed.
    depthAccel += PIECE_DEPTH_ACCEL * gSpeedFactor;
    depthSpeed += depthAccel * gSpeedFactor;
    Ogre::Degree turn(spinSpeed * gSpeedFactor);
    if (spinAxis == 0)
        node->roll(turn);
    else if (spinAxis == 1)
        node->pitch(turn);
    else
        node->yaw(turn);
    // The only end of a flight: x and y are not tested, and the depth speed starts at 1 or more
    // and only rises, so the piece does get there.
    if (at.z > gOuterZMax)
        finished = true;
    storePoint(position, at);
    node->setPosition(at);
    // One puff per tick makes the smoke trail. The result is ignored, so an empty pool merely
    // leaves a gap in it.
    startParticle(PARTICLE_PUFF, at.x, at.y, at.z, 1);
}

void CThePiece::deactivate()
{
    detachFromRoot(node);
}

CTheEmitter* startEmitter(float x, float y, float z, float drift)
{
    return startFromPool<CTheEmitter>(LIST_EMITTERS,
                                      [&](CTheEmitter* emitter) { emitter->start(x, y, z, drift); });
}

CTheParticle* startParticle(int kind, float x, float y, float z, float size)
{
    return startFromPool<CTheParticle>(LIST_PARTICLES,
                                       [&](CTheParticle* particle) { particle->start(kind, x, y, z, size); });
}

// The variant is added to the near kind, so 0 gives near sparks and 1 relies on the far kind
// having the next number. The burst stops at the first spark the pool cannot supply.
void emitSparks(int variant, float x, float y, float z)
{
    for (int i = 0; i < SPARKS_PER_BURST; ++i)
        if (!startParticle(PARTICLE_SPARKS_NEAR + variant, x, y, z, 1))
            return;
}

void emitTrailSmoke(float x, float y, float z, bool still)
{
    // With still set, the trail begins as a flame that later turns to smoke; otherwise it is smoke
    // from the start.
    startParticle(still ? PARTICLE_TRAIL_FIRE : PARTICLE_TRAIL_SMOKE, x, y, z, 1);
}

// Puts cursors and toggles back to their initial values, so the order of looks starts over. The
// random tables stay as they were filled, and particles in play keep the values they copied.
void resetExplosionCursors()
{
    gParticleSizeCursor = 0;
    gSparkCursor = 0;
    gTrailCursor = 0;
    gEmitterDirCursor = 0;
    gFlashMaterialToggle = false;
    gSmokeShadeToggle = false;
    gTwoPiecesToggle = true;
}
