#pragma once
// Levels built on the headless world, as the loader builds them once the
// level group's resources are in, and driven by the real play state.

#include "tests/support/HeadlessWorld.h"

#include <string>
#include <vector>

class CActivity;

namespace LevelTest {

// Empties the world and builds `level` (the downloaded sequences given
// stay, the others are cleared).
void buildLevel(int level);

// Registers the play state, lets the activities run and steps frames.
void play(int frames);

// Removes the play state again.
void stopPlaying();

// The running activities of a type.
std::vector<CActivity*> running(int type);

// Active collideable objects of a category (and kind, unless -1).
int activeCount(int category, int kind = -1);

// Every object sits in its own pool.
bool everythingHome();

void giveSequence(int level, std::vector<int> kinds);

// A game folder holding every level archive, empty (the world's stand-ins
// serve), and the resource-set loader over it, so that startLevel loads a
// level's resource set as in the game. Play phase flags are set.
void useLevelArchives(const std::string& name);

} // namespace LevelTest
