/*
 * Makes the web pages as HTML strings and reads the player and score out of a page address. Both
 * pages begin with pageStart() and close the tags it opened. Text from rows, players and the
 * version is escaped as it is put in.
 */
#include "Pages.h"
#include "ServiceText.h"

namespace {

// The title goes in unescaped, twice, so callers pass fixed text without markup.
std::string pageStart(const std::string& title)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>\n<h1>" + title + "</h1>\n";
}

} // namespace

std::string hiscorePage(const std::vector<CHiscoreRow>& rows, const std::string& player,
                        long long score)
{
    std::string html = pageStart("Zelqar hiscores");
    // The address says who played and the score, not whether the game was
    // won or lost: the line fits both.
    if (!player.empty())
        html += "<p>" + htmlEscape(visibleText(player)) + "'s game ended with " + std::to_string(score) +
                " points.</p>\n";
    html += "<table>\n<tr><th>Rank</th><th>Player</th><th>Score</th><th>Awards</th></tr>\n";
    int rank = 0;
    for (const CHiscoreRow& row : rows) {
        // Compares the raw name, before any escaping, and the score too, so a player's other
        // results stay unmarked. Equal rows are all marked.
        bool mine = !player.empty() && row.name == player && row.score == score;
        // The rank is just the row's position, so the rows must come best first; tied scores get
        // different ranks.
        html += std::string(mine ? "<tr class=\"you\">" : "<tr>") + "<td>" + std::to_string(++rank) +
                "</td><td>" + htmlEscape(row.name) + "</td><td>" + std::to_string(row.score) +
                "</td><td>" + htmlEscape(row.awards) + "</td></tr>\n";
    }
    return html + "</table>\n</body></html>\n";
}

std::string updatesPage(const std::string& version)
{
    return pageStart("Zelqar updates") + "<p>The current version is " + htmlEscape(version) +
           ".</p>\n</body></html>\n";
}

bool parsePlayerPage(const std::string& rest, std::string& player, long long& score)
{
    // Splitting at the last slash lets a name hold slashes: "a/b/120" splits into "a/b" and "120".
    std::size_t slash = rest.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    std::string scoreText = rest.substr(slash + 1);
    // The number is checked before std::stoll(), which throws on text it cannot convert. `player`
    // may already have changed when this returns false; `score` has not.
    if (!percentDecode(rest.substr(0, slash), player) || player.empty() ||
        !isCanonicalNumber(scoreText, 10))
        return false;
    score = std::stoll(scoreText);
    return true;
}
