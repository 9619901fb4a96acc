#pragma once
// The pairs the ship fires, counted by the left shot of each as it shows in
// play, for tests whose frames may run several ticks. A shot is counted
// once; the laser pool must not come round to it again while counting.

#include <set>

class CTheLaser;

namespace TestSupport {

class ShipPairs {
public:
    // Looks at the shots in play; returns how many pairs are new since the
    // last look.
    int look();
    int seen() const { return int(leftShots.size()); }
    void forget() { leftShots.clear(); }

private:
    std::set<const CTheLaser*> leftShots;
};

} // namespace TestSupport
