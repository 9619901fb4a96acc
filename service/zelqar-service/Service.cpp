#include "Service.h"
#include "Pages.h"
#include "ServiceText.h"
#include "Submission.h"

#include <cstdio>
#include <fstream>

namespace {

const char* const PLAYERS_PATH = "/games/windows/shooters/zelqar/players/";
constexpr int HISCORE_ROWS = 100;

void reply(httplib::Response& response, int status, const std::string& body,
           const char* type = "text/plain")
{
    response.status = status;
    response.set_content(body, type);
}

// Paths are logged without the game-data token they may carry.
std::string loggedPath(const std::string& path)
{
    if (path.compare(0, 8, "/gds/ld/") != 0)
        return path;
    return path.substr(0, path.find_last_of('/') + 1) + "<token>";
}

void startSession(CSessions& sessions, const httplib::Request& request,
                  httplib::Response& response, std::string& session)
{
    bool created = false;
    session = sessions.open(request.get_header_value("Cookie"), request.remote_addr, created);
    if (created)
        response.set_header("Set-Cookie", std::string(SESSION_COOKIE) + "=" + session +
                                              "; Path=/; Secure; HttpOnly");
}

} // namespace

CService::CService(const CServiceOptions& options) : options(options) {}

bool CService::start(std::string& error)
{
    if (!levels.load(options.levelFile, error))
        return false;
    if (!hiscores.open(options.dataDir + "/hiscores.sqlite", error))
        return false;
    secure = std::make_unique<CDeadlineSecureServer>(options.certificateFile.c_str(),
                                                      options.keyFile.c_str());
    if (!secure->is_valid()) {
        error = "cannot use the certificate " + options.certificateFile + " with its key";
        return false;
    }
    addWebRoutes();
    addSecureRoutes();
    auto bind = [](httplib::Server& server, int port) {
        if (port == 0)
            return server.bind_to_any_port("127.0.0.1");
        return server.bind_to_port("127.0.0.1", port) ? port : -1;
    };
    boundHttpPort = bind(web, options.httpPort);
    boundHttpsPort = bind(*secure, options.httpsPort);
    if (boundHttpPort <= 0 || boundHttpsPort <= 0) {
        error = "cannot listen on the given ports";
        return false;
    }
    return true;
}

void CService::serveWeb()
{
    web.serve();
}

void CService::serveSecure()
{
    secure->serve();
}

bool CService::running()
{
    return web.is_running() && secure->is_running();
}

void CService::announceReady()
{
    if (options.readyFile.empty())
        return;
    // Written aside and renamed, so a reader never sees half of it.
    std::string temporary = options.readyFile + ".new";
    std::ofstream(temporary) << boundHttpPort << ' ' << boundHttpsPort << '\n';
    std::rename(temporary.c_str(), options.readyFile.c_str());
}

void CService::stop()
{
    web.stop();
    if (secure)
        secure->stop();
}

void CService::log(const httplib::Request& request, const httplib::Response& response)
{
    std::string line = request.remote_addr + " " + request.method + " " + loggedPath(request.target) +
                       " " + std::to_string(response.status) + "\n";
    std::lock_guard<std::mutex> guard(logLock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void CService::addWebRoutes()
{
    web.set_logger([this](const httplib::Request& q, const httplib::Response& r) { log(q, r); });
    web.Get("/comms/version/4", [this](const httplib::Request&, httplib::Response& response) {
        reply(response, 200, options.version);
    });
    web.Get("/games/windows/updates/zelqar", [this](const httplib::Request&, httplib::Response& response) {
        reply(response, 200, updatesPage(options.version), "text/html; charset=utf-8");
    });
    web.Get("/games/windows/shooters/zelqar/players/.*",
            [this](const httplib::Request& request, httplib::Response& response) {
                std::string target = request.target.substr(0, request.target.find('?'));
                std::string rest = target.substr(std::string(PLAYERS_PATH).size());
                std::string player;
                long long score = 0;
                if (!rest.empty() && !parsePlayerPage(rest, player, score))
                    return reply(response, 404, "no such page");
                reply(response, 200, hiscorePage(hiscores.best(HISCORE_ROWS), player, score),
                      "text/html; charset=utf-8");
            });
}

void CService::addSecureRoutes()
{
    secure->set_logger([this](const httplib::Request& q, const httplib::Response& r) { log(q, r); });
    secure->set_payload_max_length(4096);
    secure->Get("/comms/announce", [this](const httplib::Request& request, httplib::Response& response) {
        std::string session;
        startSession(sessions, request, response, session);
        reply(response, 200, sessions.newChallenge(session));
    });
    secure->Get("/gds/announce", [this](const httplib::Request& request, httplib::Response& response) {
        std::string session;
        startSession(sessions, request, response, session);
        reply(response, 200, sessions.newToken(session));
    });
    secure->Get(R"(/gds/ld/4/([1-5])/([0-9a-f]{32})/([A-Za-z0-9._~-]+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                    if (!sessions.takeToken(request.get_header_value("Cookie"), request.matches[3]))
                        return reply(response, 403, "-1");
                    reply(response, 200, levels.reply(std::stoi(request.matches[1])));
                });
    secure->Post("/comms/ghs/4", [this](const httplib::Request& request, httplib::Response& response) {
        // A challenge is good for one submission, whatever becomes of it.
        std::string challenge = sessions.takeChallenge(request.get_header_value("Cookie"));
        CSubmission submission;
        if (!parseSubmission(request.body, submission))
            return reply(response, 400, "malformed");
        if (challenge.empty() || submission.version != options.version ||
            !digestMatches(submission, challenge, options.challengeSuffix))
            return reply(response, 403, "refused");
        CHiscoreRow row{submission.name, std::stoll(submission.score), submission.awards};
        if (!hiscores.add(row, submission.installationId))
            return reply(response, 500, "not stored");
        reply(response, 200, "stored");
    });
}
