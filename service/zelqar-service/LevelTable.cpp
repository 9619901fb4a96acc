/*
 * Reads the level table from a text file, checks it whole, and joins ten-level groups of it into
 * replies. load() fills the map line by line and then looks for gaps; reply() relies on that check
 * and looks levels up without testing for them. It may therefore be called only after load() has
 * returned true.
 */
#include "LevelTable.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int FIRST_LEVEL = 3;
constexpr int LAST_LEVEL = 50;

// A kind is read and written as one digit: a kind above 9 needs
// `parseKinds` and `reply` to take more.
static_assert(CLevelTable::KIND_COUNT <= 9, "a level line's kinds are one digit each");

// Spaces around an item are skipped, but exactly one character must remain: "1, 2" gives 1 and 2,
// while "12" or the gap in "1,,2" fails the whole line.
bool parseKinds(const std::string& text, std::vector<int>& kinds)
{
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::size_t first = item.find_first_not_of(' '), last = item.find_last_not_of(' ');
        if (first == std::string::npos || last != first || item[first] < '1' ||
            item[first] > '0' + CLevelTable::KIND_COUNT)
            return false;
        kinds.push_back(item[first] - '0');
    }
    return !kinds.empty();
}

} // namespace

bool CLevelTable::load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Cleared only once the file is open: an unreadable file leaves the earlier levels in place, a
    // bad line leaves just those read before it.
    levels.clear();
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        lineNumber++;
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t colon = line.find(':');
        // A line without a colon counts as level 0, as does text that atoi() cannot read, so the
        // range test below refuses both.
        int level = colon == std::string::npos ? 0 : std::atoi(line.substr(0, colon).c_str());
        std::vector<int> kinds;
        if (level < FIRST_LEVEL || level > LAST_LEVEL || levels.count(level) ||
            !parseKinds(line.substr(colon + 1), kinds)) {
            error = path + ":" + std::to_string(lineNumber) + ": not a level line";
            return false;
        }
        levels[level] = kinds;
    }
    for (int level = FIRST_LEVEL; level <= LAST_LEVEL; level++)
        if (!levels.count(level)) {
            error = path + ": level " + std::to_string(level) + " is missing";
            return false;
        }
    return true;
}

std::string CLevelTable::reply(int group) const
{
    // Group 1 starts at 3 instead of 1; group 2 runs from 10 * 2 - 9 = 11 to 20, and group 5 ends
    // at 50. Beyond that, at() throws.
    int first = group == 1 ? FIRST_LEVEL : 10 * group - 9;
    std::string payload;
    for (int level = first; level <= 10 * group; level++) {
        if (level > first)
            payload += '|';
        const std::vector<int>& kinds = levels.at(level);
        for (std::size_t i = 0; i < kinds.size(); i++) {
            if (i)
                payload += ',';
            payload += char('0' + kinds[i]);
        }
    }
    // The length counts the payload alone, without the group or the separators before it.
    return std::to_string(payload.size()) + "|" + std::to_string(group) + "|" + payload;
}
