#pragma once
// Power-ups dropped by destroyed enemies, and the shield barrier one raises.

#include "objects/ObjectBase.h"

class CThePowerup : public CCollideableObject {
public:
    CThePowerup();
    void reset() override;
    void update() override;
    void deactivate() override;
};

class CTheShield : public CCollideableObject {
public:
    CTheShield();
    void reset() override;
    void update() override;
    void deactivate() override;

    // Raises the barrier in front of the ship.
    void activate();
};
