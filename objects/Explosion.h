#pragma once
// Explosion effects: emitters that release particles, and tumbling debris.

#include "objects/ObjectBase.h"

class CTheEmitter : public CNonCollideableObject {
public:
    void reset() override;
    void update() override;
    void deactivate() override;
};

class CTheParticle : public CNonCollideableObject {
public:
    void reset() override;
    void update() override;
    void deactivate() override;
};

class CThePiece : public CNonCollideableObject {
public:
    void reset() override;
    void update() override;
    void deactivate() override;
};
