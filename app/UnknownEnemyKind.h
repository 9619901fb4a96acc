#pragma once
// An enemy kind number that no kind answers to. Such a number can only come
// from the game's own tables (the download refuses one), so it means a kind
// was left out somewhere: it is told, never passed over in silence.

// Called after the log line with the number; the tests set it to fail the
// running test. Null in play.
extern void (*gUnknownEnemyKindHook)(int kind);

// Writes "Enemy kind N is unknown: no enemy of it comes into play" to the
// engine log, then calls the hook.
void reportUnknownEnemyKind(int kind);
