/*
 * Answers the secure server's requests by method and path. A challenge or token is issued to the
 * session that the request's cookie finds or opens, and a later request uses it up: a level group
 * takes the token, a submission the challenge. An accepted submission is the one request answered
 * from a callback, once the hiscore table reports how storing it went.
 */
#include "SecureRoutes.h"
#include "ServiceText.h"
#include "Submission.h"

#include <algorithm>

namespace {

const char* const NOT_STORED = "not stored";
// A submission whose commit may or may not have reached the disk, and may
// yet land.
const char* const NOT_CONFIRMED = "not confirmed";
const PathSegments CHALLENGE = {"comms", "announce"};
const PathSegments TOKEN = {"gds", "announce"};
const PathSegments SUBMISSION = {"comms", "ghs", "4"};
const PathSegments LEVEL_DATA = {"gds", "ld"};

// The size test comes first because std::equal reads as many segments of path as start has:
// {"gds"} against {"gds", "ld"} is refused before anything is read past its end.
bool startsWith(const PathSegments& path, const PathSegments& start)
{
    return path.size() >= start.size() && std::equal(start.begin(), start.end(), path.begin());
}

// A token as the game sends it: what it was handed, which is URL-safe.
bool isTokenText(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '~' || c == '-';
    });
}

} // namespace

CReply announceReply(const std::string& issued, const std::string& setCookie)
{
    if (issued.empty())
        return textReply(503, "no session");
    CReply reply = textReply(200, issued);
    reply.setCookie = setCookie;
    return reply;
}

// The sessions, levels and hiscores are held by reference and must outlive the routes; the version
// and suffix are copied.
CSecureRoutes::CSecureRoutes(CSessions& sessions, const CLevelTable& levels, CHiscoreTable& hiscores,
                             const std::string& version, const std::string& challengeSuffix)
    : sessions(sessions), levels(levels), hiscores(hiscores), version(version), challengeSuffix(challengeSuffix)
{
}

void CSecureRoutes::answer(const CRequest& request, const Responder& respond)
{
    PathSegments path = pathSegments(request.target);
    bool get = request.method == "GET" || request.method == "HEAD";
    if (get && path == CHALLENGE)
        return respond(announce(request, &CSessions::newChallenge));
    if (get && path == TOKEN)
        return respond(announce(request, &CSessions::newToken));
    // Only the first two segments are matched here; levelGroup checks the number and form of the
    // rest.
    if (get && startsWith(path, LEVEL_DATA))
        return respond(levelGroup(request, path));
    if (request.method == "POST" && path == SUBMISSION)
        return submit(request, respond);
    respond(emptyReply(404));
}

CReply CSecureRoutes::announce(const CRequest& request, std::string (CSessions::*issue)(const std::string&))
{
    bool created = false;
    std::string session = sessions.open(request.cookie, request.remoteAddress, created);
    // A client whose session already existed is sent no new cookie.
    std::string setCookie = created ? std::string(SESSION_COOKIE) + "=" + session + "; Path=/; Secure; HttpOnly" : "";
    return announceReply((sessions.*issue)(session), setCookie);
}

// /gds/ld/4/GROUP/INSTALLATION/TOKEN, the group 1 to 5.
CReply CSecureRoutes::levelGroup(const CRequest& request, const PathSegments& path)
{
    // The size is tested before any segment is indexed, and the group must be one character long,
    // so "12" is refused instead of being read as group 1.
    if (path.size() != 6 || path[2] != "4" || path[3].size() != 1 || path[3][0] < '1' || path[3][0] > '5' ||
        !isLowerHex(path[4], 32) || !isTokenText(path[5]))
        return emptyReply(404);
    // Comes after the form checks, so a malformed path is refused without touching the session's
    // tokens.
    if (!sessions.takeToken(request.cookie, path[5]))
        return textReply(403, "-1");
    return textReply(200, levels.reply(path[3][0] - '0'));
}

void CSecureRoutes::submit(const CRequest& request, const Responder& respond)
{
    // A challenge is good for one submission, whatever becomes of it.
    std::string challenge = sessions.takeChallenge(request.cookie);
    CSubmission submission;
    if (!parseSubmission(request.body, submission))
        return respond(textReply(400, "malformed"));
    // The order matters: the digest is computed only when there is a challenge and the version
    // matches. All three failures get the same reply.
    if (challenge.empty() || submission.version != version ||
        !digestMatches(submission, challenge, challengeSuffix))
        return respond(textReply(403, "refused"));
    CHiscoreRow row{submission.name, std::stoll(submission.score), submission.awards};
    // The callback holds its own copy of respond, since it may run after submit has returned and
    // the caller's reference is gone.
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
