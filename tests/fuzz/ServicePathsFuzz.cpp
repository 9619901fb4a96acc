// A hostile address below the web server's hiscore pages. An address that
// is taken names a player and a score, and the page that shows them (the
// player's name also standing as a row's awards) carries no markup of its
// own: every '<', '>' and '"' on it is the page's, every '&' starts one of
// the escapes, and the name shows in characters a reader can see.

#include "Pages.h"
#include "ServiceText.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>

using FuzzInput::require;

namespace {

std::size_t countOf(const std::string& text, char c)
{
    return std::size_t(std::count(text.begin(), text.end(), c));
}

bool ampersandsAreEscapes(const std::string& page)
{
    for (std::size_t at = page.find('&'); at != std::string::npos; at = page.find('&', at + 1)) {
        bool escape = false;
        for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;"})
            escape = escape || page.compare(at, std::char_traits<char>::length(entity), entity) == 0;
        if (!escape)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string player;
    long long score = -1;
    if (!parsePlayerPage(FuzzInput::text(data, size), player, score))
        return 0;
    require(!player.empty() && score >= 0);
    std::string page = hiscorePage({{player, score, player}}, player, score);
    // The same page for a name without anything to escape.
    std::string plain = hiscorePage({{"x", score, "x"}}, "x", score);
    for (char c : {'<', '>', '"'})
        require(countOf(page, c) == countOf(plain, c));
    require(ampersandsAreEscapes(page));
    // The name shows as text a reader can see, whatever bytes its address
    // carried.
    std::string gameOver = "<p>" + htmlEscape(visibleText(player)) + "'s game ended with ";
    require(page.find(gameOver) != std::string::npos);
    require(visibleText(gameOver) == gameOver);
    return 0;
}
