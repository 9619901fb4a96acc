#include "objects/Explosion.h"

// The effects' motion and pictures are not written yet.
void CTheEmitter::reset() {}
void CTheEmitter::update() {}
void CTheEmitter::deactivate() {}

void CTheParticle::reset() {}
void CTheParticle::update() {}
void CTheParticle::deactivate() {}

void CThePiece::reset() {}
void CThePiece::update() {}
void CThePiece::deactivate() {}
