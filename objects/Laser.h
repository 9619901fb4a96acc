#pragma once
// Laser shots and beam halves of both sides.

#include "objects/ObjectBase.h"

class CTheLaser : public CCollideableObject {
public:
    CTheLaser();
    void reset() override;
    void update() override;
    void deactivate() override;
};
