#pragma once
// The enemy kinds by number, and how many there are: the pools, the level
// reset and the online download's check of a reply read the count, which
// is why this stands apart from the object bases.

// The nine enemy kinds by what sets each apart; CTheEnemyN is kind N.
enum EnemyKind {
    KIND_PLAIN = 1,
    KIND_SHIELDED = 2, // a shield that only other enemies get through
    KIND_LAUNCHER = 3, // missiles
    KIND_AIMER = 4,    // turns its body to aim
    KIND_BEAMER = 5,   // a charged power beam
    KIND_DEFLECTOR = 6, // its shield sends the ship's shots back
    KIND_BLADE = 7,
    KIND_HOPPER = 8,
    KIND_FLIPPER = 9, // a turret; flies in and stands facing away from the ship
};

// Kinds run from 1 to the count without a gap; 0 stands for no kind.
constexpr int ENEMY_KIND_COUNT = 9;
static_assert(KIND_FLIPPER == ENEMY_KIND_COUNT, "the last kind's number is the count");
