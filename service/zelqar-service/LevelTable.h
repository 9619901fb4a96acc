#pragma once
// The enemy sequences of levels 3 to 50, read from the service's table
// file, and the level-group replies made from them.

#include <map>
#include <string>
#include <vector>

class CLevelTable {
public:
    // The game's ENEMY_KIND_COUNT (objects/EnemyKind.h), kept here since the
    // service includes no game header; the tests hold the two equal.
    static constexpr int KIND_COUNT = 9;

    // Reads "level: kind,kind,..." lines ('#' starts a comment). False, with
    // `error` set, unless every level 3 to 50 is there once with kinds 1 to
    // KIND_COUNT.
    bool load(const std::string& path, std::string& error);
    // "length|group|payload" for group 1 to 5.
    std::string reply(int group) const;

private:
    std::map<int, std::vector<int>> levels;
};
