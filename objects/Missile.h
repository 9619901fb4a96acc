#pragma once
// Homing missiles of the enemies and bosses.

#include "objects/ObjectBase.h"

// Missiles launched and not yet deactivated.
extern int gActiveMissileCount;

class CTheMissile : public CCollideableObject {
public:
    CTheMissile();
    void reset() override;
    void update() override;
    void deactivate() override;
};
