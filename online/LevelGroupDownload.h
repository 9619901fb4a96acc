#pragma once
// The enemy sequences of a level group, fetched from the secure server.
//
// The reply is "length|middle|payload": the payload's first `length`
// characters list the enemy kinds of consecutive levels from the group's
// first downloaded level on (3 for group 1, else 10 x group - 9), kinds
// separated by ',' and levels by '|'. An empty reply or "-1" means the
// server gives nothing.

#include "app/ReinforcementSequences.h"

#include <map>
#include <string>
#include <vector>

// The 50 levels come in groups of ten; each group is downloaded at once
// (and has its own archives).
constexpr int LEVEL_GROUPS = 5;
constexpr int LEVELS_PER_GROUP = 10;
constexpr int MAX_TOKEN_LENGTH = 128;

using CLevelSequences = std::map<int, std::vector<int>>;

// The first level of `group` whose sequence is downloaded.
int firstDownloadedLevel(int group);

// Parses a whole reply for `group` into `out` (levels first .. 10 x group;
// levels beyond are dropped). False, with `out` unspecified, unless the
// reply is exactly a non-negative length no larger than the payload, a
// middle field and a payload whose counted part holds only kinds 1 to
// ENEMY_KIND_COUNT with no empty value.
bool parseLevelGroupReply(const std::string& reply, int group, CLevelSequences& out);

// A game-data token that may stand as one segment of a URL path.
bool isUrlSafeToken(const std::string& token);

// Fills gReinforcementSequences for `levelGroup` (1 to 5) unless that group
// was fetched before, and sets gLevelGroup; returns true when the download
// failed, in which case the table is left as it was.
bool fetchReinforcementSequences(int levelGroup);
