#pragma once
// The two servers on 127.0.0.1: the web server (HTTP) with the version
// request and the pages, and the secure server (HTTPS) with challenges,
// game-data tokens, level-group replies and hiscore submissions.

#include "DeadlineServers.h"
#include "HiscoreTable.h"
#include "LevelTable.h"
#include "Sessions.h"

#include <httplib.h>

#include <memory>
#include <string>

struct CServiceOptions {
    int httpPort = 0;    // 0: any free port
    int httpsPort = 0;
    std::string certificateFile;
    std::string keyFile;
    std::string dataDir;
    std::string levelFile;
    std::string readyFile;  // receives "http-port https-port" once both listen
    std::string challengeSuffix;
    std::string version = "1.0";
};

class CService {
public:
    explicit CService(const CServiceOptions& options);
    // Opens the store and the table and binds both ports; false with
    // `error` set when anything is missing.
    bool start(std::string& error);
    // Serves until stop(); call from two threads, one for each server.
    void serveWeb();
    void serveSecure();
    // Both serving loops run (a stop before that would go unnoticed).
    bool running();
    // Writes the bound ports to the ready file, when one was asked for.
    void announceReady();
    void stop();
    int webPort() const { return boundHttpPort; }
    int securePort() const { return boundHttpsPort; }

private:
    void addWebRoutes();
    void addSecureRoutes();
    void log(const httplib::Request& request, const httplib::Response& response);

    CServiceOptions options;
    CDeadlineServer web;
    std::unique_ptr<CDeadlineSecureServer> secure;
    CHiscoreTable hiscores;
    CLevelTable levels;
    CSessions sessions;
    std::mutex logLock;
    int boundHttpPort = 0, boundHttpsPort = 0;
};
