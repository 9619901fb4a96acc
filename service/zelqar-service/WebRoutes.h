#pragma once
// The web server's routes: the version request and the pages.

#include "HiscoreTable.h"
#include "HttpMessages.h"

#include <string>

class CWebRoutes {
public:
    CWebRoutes(CHiscoreTable& hiscores, const std::string& version);
    // A hiscore page is answered once the table's reader has read it (or
    // could not); every other request at once.
    void answer(const CRequest& request, const Responder& respond);
    // A request still unanswered at its deadline is a page the table could
    // not read in time.
    static CReply lateReply(const CRequest& request);

private:
    void playersPage(const CRequest& request, const Responder& respond);

    CHiscoreTable& hiscores;
    std::string version;
};
