#include "SecureRoutes.h"
#include "Submission.h"

#include <regex>

namespace {

const char* const NOT_STORED = "not stored";
// A submission whose commit may or may not have reached the disk: sent
// again, it is stored once and answered "stored".
const char* const NOT_CONFIRMED = "not confirmed";
const std::regex LEVEL_DATA_PATH(R"(/gds/ld/4/([1-5])/([0-9a-f]{32})/([A-Za-z0-9._~-]+))");

} // namespace

CReply announceReply(const std::string& issued, const std::string& setCookie)
{
    if (issued.empty())
        return textReply(503, "no session");
    CReply reply = textReply(200, issued);
    reply.setCookie = setCookie;
    return reply;
}

CSecureRoutes::CSecureRoutes(CSessions& sessions, const CLevelTable& levels, CHiscoreTable& hiscores,
                             const std::string& version, const std::string& challengeSuffix)
    : sessions(sessions), levels(levels), hiscores(hiscores), version(version), challengeSuffix(challengeSuffix)
{
}

void CSecureRoutes::answer(const CRequest& request, const Responder& respond)
{
    std::string path = decodedPath(request.target);
    bool get = request.method == "GET" || request.method == "HEAD";
    if (get && path == "/comms/announce")
        return respond(announce(request, &CSessions::newChallenge));
    if (get && path == "/gds/announce")
        return respond(announce(request, &CSessions::newToken));
    if (get && path.compare(0, 8, "/gds/ld/") == 0)
        return respond(levelGroup(request, path));
    if (request.method == "POST" && path == "/comms/ghs/4")
        return submit(request, respond);
    respond(emptyReply(404));
}

CReply CSecureRoutes::announce(const CRequest& request, std::string (CSessions::*issue)(const std::string&))
{
    bool created = false;
    std::string session = sessions.open(request.cookie, request.remoteAddress, created);
    std::string setCookie = created ? std::string(SESSION_COOKIE) + "=" + session + "; Path=/; Secure; HttpOnly" : "";
    return announceReply((sessions.*issue)(session), setCookie);
}

CReply CSecureRoutes::levelGroup(const CRequest& request, const std::string& path)
{
    std::smatch match;
    if (!std::regex_match(path, match, LEVEL_DATA_PATH))
        return emptyReply(404);
    if (!sessions.takeToken(request.cookie, match[3]))
        return textReply(403, "-1");
    return textReply(200, levels.reply(std::stoi(match[1])));
}

void CSecureRoutes::submit(const CRequest& request, const Responder& respond)
{
    // A challenge is good for one submission, whatever becomes of it.
    std::string challenge = sessions.takeChallenge(request.cookie);
    CSubmission submission;
    if (!parseSubmission(request.body, submission))
        return respond(textReply(400, "malformed"));
    if (challenge.empty() || submission.version != version ||
        !digestMatches(submission, challenge, challengeSuffix))
        return respond(textReply(403, "refused"));
    CHiscoreRow row{submission.name, std::stoll(submission.score), submission.awards};
    hiscores.add(row, submission.installationId, request.deadline, [respond](EStored stored) {
        switch (stored) {
        case EStored::STORED: return respond(textReply(200, "stored"));
        case EStored::NOT_STORED: return respond(textReply(500, NOT_STORED));
        case EStored::NOT_KNOWN: return respond(textReply(503, NOT_CONFIRMED));
        }
    });
}

// Its commit may have begun, and may yet land.
CReply CSecureRoutes::lateReply(const CRequest&)
{
    return textReply(503, NOT_CONFIRMED);
}
