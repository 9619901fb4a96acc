#pragma once
// The two servers on 127.0.0.1: the web server (HTTP) with the version
// request and the pages, and the secure server (HTTPS) with challenges,
// game-data tokens, level-group replies and hiscore submissions.

#include "EventLoops.h"
#include "HiscoreTable.h"
#include "HttpServer.h"
#include "LevelTable.h"
#include "SecureRoutes.h"
#include "ServiceLog.h"
#include "Sessions.h"
#include "WebRoutes.h"

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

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
    std::size_t sessions = MAX_SESSIONS;  // the most the secure server keeps
};

class CService {
public:
    explicit CService(const CServiceOptions& options);
    ~CService();
    // Loads the level table and the certificate, opens the hiscore table
    // (which serves without its database when that cannot be opened) and
    // binds both ports; false with `error` set when anything is missing.
    bool start(std::string& error);
    // Writes the bound ports to the ready file, when one was asked for,
    // and logs them; false with `error` set when the file cannot be
    // written. Connections wait in the ports' queues until run().
    bool announceReady(std::string& error);
    // Serves on threads of its own, each server on its own, until stop().
    void run();
    // Takes no new connection, cuts the idle ones, lets the requests being
    // answered finish for a moment, then commits what waits and closes the
    // table. False when the table's disk did not let it close in time: the
    // process must then end at once, without tearing the service down.
    bool stop();
    int webPort() const { return web ? web->port() : 0; }
    int securePort() const { return secure ? secure->port() : 0; }

private:
    bool useCertificate(std::string& error);
    void tidyLater();
    void logReply(const CRequest& request, int status);
    // One line of the log (standard output).
    void note(const std::string& line);

    CServiceOptions options;
    // Before all that logs, so that it goes last.
    CServiceLog log;
    // Before the servers: what a stopped server leaves in its loops (its
    // connections, their sockets) goes with the loops, after the server.
    CEventLoops webLoops, secureLoops;
    bool running = false;
    boost::asio::ssl::context tls;
    boost::asio::steady_timer tidy;
    std::size_t mostOpen = 0;
    CHiscoreTable hiscores;
    CLevelTable levels;
    CSessions sessions;
    CWebRoutes webRoutes;
    CSecureRoutes secureRoutes;
    std::unique_ptr<CHttpServer> web, secure;
};

// The exit status of a stop that left the hiscore database to a disk that
// did not let it close in time: what it had not committed was never
// acknowledged, but the disk wants looking at.
constexpr int EXIT_DATABASE_LEFT = 3;

// How many connections each of the two servers may hold when the process
// may open `descriptors` files.
std::size_t connectionCapFor(std::size_t descriptors);
