#pragma once
// Laid over a commit older than the game's following of its window's size
// by scripts/bench, so that the scenes build against it too: such a commit
// took the size once at start, and its frames do nothing for it. This
// tree's own build never includes it.

inline void followWindowSize() {}
