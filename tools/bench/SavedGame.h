#pragma once
// The saved game that the side-by-side run beside a peer starts the real
// game from: one profile, in play at a given level.

#include <string>

namespace Bench {

// Writes `profilesFile` with the one profile "Bench" at `level`, with lives
// enough that the measured stretch of play does not end in a game over;
// false when it could not be written.
bool writeSavedGame(const std::string& profilesFile, int level);

} // namespace Bench
