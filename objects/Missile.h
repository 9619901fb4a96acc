#pragma once
// Homing missiles of the enemies and bosses.

#include "objects/ObjectBase.h"

class CTheMissile : public CCollideableObject {
public:
    CTheMissile();
    void reset() override;
    void update() override;
    void deactivate() override;
};
