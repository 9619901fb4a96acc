#pragma once
// The web server's routes: the version request and the pages.

#include "HiscoreTable.h"
#include "HttpMessages.h"

#include <string>

class CWebRoutes {
public:
    CWebRoutes(CHiscoreTable& hiscores, const std::string& version);
    CReply answer(const CRequest& request);

private:
    CReply playersPage(const std::string& target);

    CHiscoreTable& hiscores;
    std::string version;
};
