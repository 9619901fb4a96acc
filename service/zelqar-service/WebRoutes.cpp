#include "WebRoutes.h"
#include "Pages.h"

#include <algorithm>

namespace {

const PathSegments VERSION = {"comms", "version", "4"};
const PathSegments UPDATES = {"games", "windows", "updates", "zelqar"};
const PathSegments PLAYERS = {"games", "windows", "shooters", "zelqar", "players"};
const std::string PLAYERS_PATH = "/games/windows/shooters/zelqar/players/";
constexpr int HISCORE_ROWS = 100;
const char* const HTML = "text/html; charset=utf-8";
// What a page gets that the table could not read in time (a full queue, a
// stalled disk).
const char* const UNAVAILABLE = "hiscores unavailable";

bool isUnderPlayers(const PathSegments& path)
{
    // A line break never belongs to a page address.
    return path.size() > PLAYERS.size() && std::equal(PLAYERS.begin(), PLAYERS.end(), path.begin()) &&
           std::none_of(path.begin(), path.end(),
                        [](const std::string& segment) { return segment.find_first_of("\r\n") != std::string::npos; });
}

} // namespace

CWebRoutes::CWebRoutes(CHiscoreTable& hiscores, const std::string& version)
    : hiscores(hiscores), version(version)
{
}

void CWebRoutes::answer(const CRequest& request, const Responder& respond)
{
    if (request.method != "GET" && request.method != "HEAD")
        return respond(emptyReply(404));
    PathSegments path = pathSegments(request.target);
    if (path == VERSION)
        return respond(textReply(200, version));
    if (path == UPDATES)
        return respond(textReply(200, updatesPage(version), HTML));
    if (isUnderPlayers(path))
        return playersPage(request, respond);
    respond(emptyReply(404));
}

// The page's player and score come from the address as sent: the name in
// it is percent-encoded, and a '/' within a name stays apart from the one
// before the score.
void CWebRoutes::playersPage(const CRequest& request, const Responder& respond)
{
    std::string address = request.target.substr(0, request.target.find_first_of("?#"));
    if (address.compare(0, PLAYERS_PATH.size(), PLAYERS_PATH) != 0)
        return respond(textReply(404, "no such page"));
    std::string rest = address.substr(PLAYERS_PATH.size());
    std::string player;
    long long score = 0;
    if (!rest.empty() && !parsePlayerPage(rest, player, score))
        return respond(textReply(404, "no such page"));
    hiscores.best(HISCORE_ROWS, request.deadline,
                  [respond, player, score](bool read, const std::vector<CHiscoreRow>& rows) {
                      respond(read ? textReply(200, hiscorePage(rows, player, score), HTML) : lateReply({}));
                  });
}

CReply CWebRoutes::lateReply(const CRequest&)
{
    return textReply(503, UNAVAILABLE);
}
