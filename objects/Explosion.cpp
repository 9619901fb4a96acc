#include "objects/Explosion.h"

Ogre::Vector3 gEmitterDirections[EMITTER_DIRECTIONS];
float gFlashScales[PARTICLE_SCALES];
float gSparkScales[PARTICLE_SCALES];
Ogre::Vector3 gSparkVelocities[SPARK_ENTRIES];
Ogre::Quaternion gSparkNearSpins[SPARK_ENTRIES];
Ogre::Quaternion gSparkFarSpins[SPARK_ENTRIES];
float gTrailScales[TRAIL_ENTRIES];
float gTrailDrifts[TRAIL_ENTRIES];
int gParticleSizeCursor = 0;
int gSparkCursor = 0;
int gTrailCursor = 0;
int gEmitterDirCursor = 0;
bool gFlashMaterialToggle = false;
bool gSmokeShadeToggle = false;
bool gTwoPiecesToggle = true;

void CTheEmitter::reset() {}
void CTheEmitter::update() {}
void CTheEmitter::deactivate() {}
void CTheEmitter::start(float, float, float, float) {}

CTheParticle::CTheParticle() = default;
void CTheParticle::reset() {}
void CTheParticle::update() {}
void CTheParticle::deactivate() {}
void CTheParticle::initShared() {}
void CTheParticle::start(int, float, float, float, float) {}
void CTheParticle::newBillboard() {}
void CTheParticle::darken(bool) {}

CThePiece::CThePiece() = default;
void CThePiece::reset() {}
void CThePiece::update() {}
void CThePiece::deactivate() {}
void CThePiece::start(float, float, float) {}

CTheEmitter* startEmitter(float, float, float, float) { return nullptr; }
CTheParticle* startParticle(int, float, float, float, float) { return nullptr; }
void emitSparks(int, float, float, float) {}
void emitTrailSmoke(float, float, float, bool) {}
