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
