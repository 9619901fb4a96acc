#pragma once
// Explosion effects: emitters that release flash particles, the particles
// themselves (flashes, puffs, sparks, smoke trails) and tumbling debris.

#include "objects/ObjectBase.h"
#include "objects/ParticleSet.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
class Entity;
class BillboardSet;
class Billboard;
} // namespace Ogre

enum ParticleKind {
    PARTICLE_FLASH = 0,
    PARTICLE_PUFF = 1,
    PARTICLE_SPARKS_NEAR = 3, // thrown toward the near edge (+z)
    PARTICLE_SPARKS_FAR = 4,  // thrown toward the far edge (-z)
    PARTICLE_TRAIL_FIRE = 5,
    PARTICLE_TRAIL_SMOKE = 6,
};

constexpr int EMITTER_DIRECTIONS = 40;
constexpr int PARTICLE_SCALES = 10;
constexpr int SPARK_ENTRIES = 15;
constexpr int TRAIL_ENTRIES = 40;

// Random tables filled once by CTheParticle::initShared; the per-tick code
// only moves cursors through them.
extern Ogre::Vector3 gEmitterDirections[EMITTER_DIRECTIONS];
extern float gFlashScales[PARTICLE_SCALES];
extern float gSparkScales[PARTICLE_SCALES];
extern Ogre::Vector3 gSparkVelocities[SPARK_ENTRIES];
extern Ogre::Quaternion gSparkNearSpins[SPARK_ENTRIES];
extern Ogre::Quaternion gSparkFarSpins[SPARK_ENTRIES];
extern float gTrailScales[TRAIL_ENTRIES];
extern float gTrailDrifts[TRAIL_ENTRIES];

extern int gParticleSizeCursor;
extern int gSparkCursor;
extern int gTrailCursor;
extern int gEmitterDirCursor;
extern bool gFlashMaterialToggle; // orange flames while clear, yellow while set
extern bool gSmokeShadeToggle;    // dark smoke while clear, light while set
extern bool gTwoPiecesToggle;     // the next explosion throws two pieces
// The one billboard set of every particle, made by CTheParticle::initShared.
extern Ogre::BillboardSet* gParticleSet;
extern Ogre::SceneNode* gParticleNode;

// One explosion: a flash light, debris and ten flashes over ten ticks.
class CTheEmitter : public CNonCollideableObject {
public:
    void reset() override;
    void update() override;
    void deactivate() override;

    // The caller moves the emitter into play afterwards.
    void start(float x, float y, float z, float drift);

    std::int32_t burstTicks;
    float centre[3];
    float drift;
};

class CTheParticle : public CNonCollideableObject {
public:
    CTheParticle();

    void reset() override;
    void update() override;
    void deactivate() override;

    // Fills the random tables, makes the particles' billboard set and
    // measures the flash billboard; called once by world set-up, after the
    // scene manager exists.
    static void initShared();

    // The caller moves the particle into play afterwards.
    void start(int kind, float x, float y, float z, float size);

    std::int32_t particleKind = 0;
    Ogre::Billboard* billboard = nullptr; // in gParticleSet while in play
    float position[3] = {};
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    Ogre::Quaternion spin = Ogre::Quaternion::IDENTITY;
    float scale = 0;
    float scaleLimit = 0;
    float growRate = 0;
    float puffGrowRate = 0;
    bool growing = false;
    bool darkened = false;
    float fadeDelay = 0;
    float riseSpeed = 0;
    float trailDrift = 0;
    float puffRiseSpeed = 0;
    float alpha = 0;
    Ogre::ColourValue colour = Ogre::ColourValue::White;

private:
    // Takes a billboard of the set and shows one of the atlas's pictures.
    void show(EffectPicture picture);
    void removeBillboard();
    // Moves the billboard to `at` at the particle's scale.
    void place(const Ogre::Vector3& at);
    void darken(bool trail);
};

// A tumbling piece of debris that trails smoke.
class CThePiece : public CNonCollideableObject {
public:
    CThePiece();

    void reset() override;
    void update() override;
    void deactivate() override;

    // The caller moves the piece into play afterwards.
    void start(float x, float y, float z);

    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    float spinSpeed = 0;
    float sideSpeed = 0;
    float riseSpeed = 0;
    float depthSpeedStart = 0;
    float depthSpeed = 0;
    float depthAccel = 0;
    std::int32_t spinAxis = 0; // 0 roll, 1 pitch, 2 yaw
    bool preferLeft = false;
    bool goLeft = false;
    bool slowRise = false;
    float position[3] = {};
};

// Each takes its object from the pool, starts it and makes it active;
// null when the pool is empty (the effect is then skipped).
CTheEmitter* startEmitter(float x, float y, float z, float drift);
CTheParticle* startParticle(int kind, float x, float y, float z, float size);

// Five sparks thrown toward the near edge (variant 0) or the far edge (1).
void emitSparks(int variant, float x, float y, float z);
// One smoke-trail particle: a flame that turns to smoke when `still`,
// smoke at once otherwise.
void emitTrailSmoke(float x, float y, float z, bool still);

// The tables' cursors and the alternating choices as at a fresh start.
void resetExplosionCursors();
