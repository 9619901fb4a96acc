#pragma once
// The formation's enemies: a shared base and the nine kinds.

#include "objects/ObjectBase.h"

class CTheEnemyBase : public CCollideableObject {
public:
    explicit CTheEnemyBase(int enemyKind);
    void reset() override;
    void update() override;
    void deactivate() override;
};

template <int Kind>
class CTheEnemy : public CTheEnemyBase {
public:
    CTheEnemy() : CTheEnemyBase(Kind) {}
};

using CTheEnemy1 = CTheEnemy<1>;
using CTheEnemy2 = CTheEnemy<2>;
using CTheEnemy3 = CTheEnemy<3>;
using CTheEnemy4 = CTheEnemy<4>;
using CTheEnemy5 = CTheEnemy<5>;
using CTheEnemy6 = CTheEnemy<6>;
using CTheEnemy7 = CTheEnemy<7>;
using CTheEnemy8 = CTheEnemy<8>;
using CTheEnemy9 = CTheEnemy<9>;
