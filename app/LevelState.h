#pragma once
// Values of the level being played, and of the game that just ended.

#include <string>

constexpr int LEVEL_AWARD_FLAGS = 20;

extern int gLevel;          // 1 to 50
extern int gLevelGroup;     // 1 to 5, set by the level-group download
extern int gLevelInGroup;   // 1 to 10
extern int gNextLevelInGroup;
extern int gLevelScore;      // points since the last save
extern int gLevelLivesDelta; // lives gained or lost since the last save
extern bool gLevelAwards[LEVEL_AWARD_FLAGS]; // awards granted in this level
extern bool gLevelOver;

extern std::string gLastPlayerName; // name and score of the game that ended last
extern int gLastScore;

// The level's values as a fresh start has them.
void resetLevelState();

// No game has ended in this run.
void forgetLastGame();
