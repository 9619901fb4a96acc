#pragma once
// A player's side of a boss fight, one tick's input at a time: the ship
// steers under what is in reach (the boss while it fights, else the extra
// enemies that came in while it was away) and holds fire with the plain gun.
// It stays protected, so that only the boss's side of the fight is measured.

class CTheBossBase;

namespace EnemyTest {

void steerAndFireAt(const CTheBossBase* boss);

} // namespace EnemyTest
