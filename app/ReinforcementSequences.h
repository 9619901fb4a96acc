#pragma once
// The enemy kinds of each level, by level number, as the online service
// supplies them for levels 3 to 50; null where no sequence is known.

#include <array>
#include <memory>
#include <vector>

constexpr int REINFORCEMENT_LEVELS = 100;

using CReinforcementSequences = std::array<std::unique_ptr<std::vector<int>>, REINFORCEMENT_LEVELS>;

extern CReinforcementSequences gReinforcementSequences;
