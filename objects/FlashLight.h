#pragma once
// Flash lights of shots and explosions, and the bonus billboards.

#include "objects/ObjectBase.h"

// Flash lights lit now; explosions add none while two are lit.
extern int gActiveLightCount;

class CTheLight : public CNonCollideableObject {
public:
    void reset() override;
    void update() override;
    void deactivate() override;
};

class CTheBonus : public CNonCollideableObject {
public:
    void reset() override;
    void update() override;
    void deactivate() override;
};
