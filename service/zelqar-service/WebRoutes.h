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

private:
    void playersPage(const CRequest& request, const Responder& respond);

    CHiscoreTable& hiscores;
    std::string version;
};
