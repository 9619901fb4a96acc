#pragma once
// The five bosses: a shared base and one class each.

#include "objects/ObjectBase.h"

class CTheBossBase : public CCollideableObject {
public:
    explicit CTheBossBase(int bossKind);
    void reset() override;
    void update() override;
    void deactivate() override;
};

template <int Number>
class CTheBoss : public CTheBossBase {
public:
    CTheBoss() : CTheBossBase(Number == 5 ? 5 : KIND_BOSS) {}
};

using CTheBoss1 = CTheBoss<1>;
using CTheBoss2 = CTheBoss<2>;
using CTheBoss3 = CTheBoss<3>;
using CTheBoss4 = CTheBoss<4>;
using CTheBoss5 = CTheBoss<5>;
