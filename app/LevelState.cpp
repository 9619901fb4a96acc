/*
 * Holds the values of the level in play and the result of the last game, with a separate reset for
 * each, so that resetting the level keeps the last name and score.
 */
#include "app/LevelState.h"

#include <algorithm>
#include <iterator>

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

void resetLevelState()
{
    gLevel = 1;
    gLevelGroup = 1;
    gLevelInGroup = 1;
    gNextLevelInGroup = 1;
    gLevelScore = 0;
    gLevelLivesDelta = 0;
    std::fill(std::begin(gLevelAwards), std::end(gLevelAwards), false);
    gLevelOver = false;
}

void forgetLastGame()
{
    gLastPlayerName.clear();
    gLastScore = 0;
}
