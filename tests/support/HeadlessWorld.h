#pragma once
// The game's world on the headless engine: buildWorld as the game runs it,
// without a window (so without viewport and HUD), over stand-in meshes of
// the proportions the game relies on wherever the game's archives are not
// loaded.

#include "tests/support/HeadlessOgre.h"

#include <string>
#include <vector>

namespace TestSupport {

// Makes each stand-in mesh that no loaded resource provides.
void makeStandInMeshes();

// Builds the world once per process: gRoot, the profile store (not opened),
// the sound-file cache, the stand-ins and buildWorld.
void ensureWorld();

// The world built, and the game state where a fresh start has it: where
// every test that plays starts. The stand-in materials of the test before
// are gone, so that a test loading the game's own finds no name taken.
void resetWorld();

// Plain materials for pictures that come with archives a test does not
// load; each is made only when no material of its name exists, and lasts
// until the next resetWorld.
void standInMaterials(const std::vector<std::string>& names);

} // namespace TestSupport
