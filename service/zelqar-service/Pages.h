#pragma once
// The web server's pages.

#include "HiscoreTable.h"

#include <string>
#include <vector>

// The hiscore table; the rows of `player` with `score` are marked when a
// player is given.
std::string hiscorePage(const std::vector<CHiscoreRow>& rows, const std::string& player,
                        long long score);

std::string updatesPage(const std::string& version);

// The player and score of a page address ".../players/NAME/SCORE", given
// the part after "players/"; false for anything that is not exactly that.
bool parsePlayerPage(const std::string& rest, std::string& player, long long& score);
