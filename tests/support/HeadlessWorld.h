#pragma once
// The game's world on the headless engine: buildWorld as the game runs it,
// without a window (so without viewport and HUD), over stand-in meshes of
// the proportions the game relies on wherever the game's archives are not
// loaded.

#include "tests/support/HeadlessOgre.h"

namespace TestSupport {

// Makes each stand-in mesh that no loaded resource provides.
void makeStandInMeshes();

// Builds the world once per process: gRoot, the profile store (not opened),
// the sound-file cache, the stand-ins and buildWorld.
void ensureWorld();

// The world built, and the game state where a fresh start has it: where
// every test that plays starts.
void resetWorld();

} // namespace TestSupport
