#pragma once
// The secure server's routes: challenges, game-data tokens, level groups
// and hiscore submissions.

#include "HiscoreTable.h"
#include "HttpMessages.h"
#include "LevelTable.h"
#include "Sessions.h"

#include <string>

class CSecureRoutes {
public:
    CSecureRoutes(CSessions& sessions, const CLevelTable& levels, CHiscoreTable& hiscores,
                  const std::string& version, const std::string& challengeSuffix);
    // A submission is answered once its transaction is committed; every
    // other request at once.
    void answer(const CRequest& request, const Responder& respond);
    // A request still unanswered at its deadline is a submission that its
    // commit did not store in time, or not yet.
    static CReply lateReply(const CRequest& request);

private:
    CReply announce(const CRequest& request, std::string (CSessions::*issue)(const std::string&));
    CReply levelGroup(const CRequest& request, const PathSegments& path);
    void submit(const CRequest& request, const Responder& respond);

    CSessions& sessions;
    const CLevelTable& levels;
    CHiscoreTable& hiscores;
    std::string version;
    std::string challengeSuffix;
};

// The reply that hands out what a session was just `issued` (a challenge
// or a token). The session may have been given up between its opening and
// the issue, when the table was full: then nothing was issued, and the
// client is told to try later instead of getting an empty text.
CReply announceReply(const std::string& issued, const std::string& setCookie);
