#include "app/LevelState.h"

int gLevel = 1;
int gLevelGroup = 1;
int gLevelInGroup = 1;
int gNextLevelInGroup = 1;
int gLevelScore = 0;
int gLevelLivesDelta = 0;
bool gLevelAwards[LEVEL_AWARD_FLAGS] = {};
bool gLevelOver = false;

std::string gLastPlayerName;
int gLastScore = 0;
