// A hostile address below the web server's hiscore pages. An address that
// is taken names a player and a score the page can show.

#include "Pages.h"
#include "ServiceText.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string player;
    long long score = -1;
    if (!parsePlayerPage(FuzzInput::text(data, size), player, score))
        return 0;
    require(!player.empty() && score >= 0);
    hiscorePage({{player, score, ""}}, player, score);
    return 0;
}
