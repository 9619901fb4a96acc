/*
 * Runs the servers the online tests talk to, and sends raw requests to a port on the loopback
 * address. LocalService starts the service as a child process, learns its two ports from a ready
 * file and ends it by signal. FixtureServers answers inside this process, from a table of handlers
 * that the test's thread and the server threads share under one lock. Each raw exchange uses a
 * fresh socket, plain or through HandHeldTlsClient when a CA file is given. Certificates must
 * exist before either kind of secure server starts.
 */
#include "tests/support/OnlineService.h"
#include "online/Endpoints.h"
#include "resources/Md5.h"
#include "tests/support/HandHeldTlsClient.h"
#include "tests/support/Patience.h"
#include "tests/support/TestPaths.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace TestSupport {

namespace {

std::string serviceSourceDir()
{
    return testSourceDir() + "/../service/zelqar-service/";
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int connectFrom(int port, const std::string& from, int timeoutMs)
{
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The limit
    // holds for each single send or receive, not for the whole exchange.
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in local = {}, remote = {};
    // The local port stays 0, so the system picks a free one; only the source address is fixed by
    // the bind.
    local.sin_family = remote.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    remote.sin_port = htons(uint16_t(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

std::string exchangePlain(int sock, const std::string& request)
{
    sendAll(sock, request);
    std::string answer;
    char chunk[4096];
    // Ends at the server's close, an error or the receive timeout, and keeps what came until then.
    // A server that holds the connection open therefore costs the full timeout.
    for (ssize_t n; (n = ::recv(sock, chunk, sizeof chunk, 0)) > 0;)
        answer.append(chunk, size_t(n));
    return answer;
}

std::string exchangeSecure(int sock, const std::string& request, const std::string& caFile)
{
    // The client only borrows the socket: it is destroyed on return, and exchangeRaw closes the
    // socket afterwards.
    HandHeldTlsClient client(sock, caFile);
    if (!client.handshake())
        return "";
    // The last of the handshake goes with the request.
    sendAll(sock, client.encrypted(request));
    return client.replyToEnd();
}

} // namespace

std::string exchangeRaw(int port, const std::string& request, const std::string& caFile,
                        const std::string& from, int timeoutMs)
{
    int sock = connectFrom(port, from, timeoutMs);
    if (sock < 0)
        return "";
    std::string answer = caFile.empty() ? exchangePlain(sock, request) : exchangeSecure(sock, request, caFile);
    ::close(sock);
    return answer;
}

std::string submitDirectly(int securePort, const std::string& caFile, const std::string& suffix,
                           const std::string& installation, const std::string& name, int score,
                           const std::string& awards)
{
    std::string announce =
        exchangeRaw(securePort, "GET /comms/announce HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", caFile);
    std::smatch cookie;
    // The match points into announce, which therefore has to stay unchanged until cookie.str() is
    // used below.
    if (!std::regex_search(announce, cookie, std::regex("zelqar_session=[0-9a-f]{32}")))
        return "no session: " + announce;
    // The challenge is taken as the last 32 characters of the reply, so nothing may follow it in
    // the body. The match above is 47 characters long, so the subtraction cannot go below zero.
    std::string challenge = announce.substr(announce.size() - 32);
    CMd5 md5;
    // The inner MD5 binds the challenge to the suffix; its hex text then goes between version and
    // game id, followed by installation, score and awards. A score of 500 without awards ends the
    // hashed text in "500". The name is not part of the digest.
    std::string digest =
        md5.md5Hex("1.0" + md5.md5Hex(challenge + suffix) + "4" + installation + std::to_string(score) + awards);
    std::string body = "v=1.0&game_id=4&sn=" + installation + "&name=" + name + "&topscore=" + std::to_string(score) +
                       "&awards=" + awards + "&new_hs=" + digest;
    return exchangeRaw(securePort,
                       "POST /comms/ghs/4 HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie.str() +
                           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body,
                       caFile);
}

bool makeCertificates(const std::string& dir)
{
    return runProgram({"bash", serviceSourceDir() + "make-certificates", dir}) == 0;
}

void useOnlineSettings(const std::string& secureBase, const std::string& webBase,
                       const std::string& caFile, const std::string& suffix)
{
    // The variables are set before the reload that is to pick them up; the 1 replaces values left
    // by an earlier call.
    setenv("ZELQAR_SECURE_BASE", secureBase.c_str(), 1);
    setenv("ZELQAR_WEB_BASE", webBase.c_str(), 1);
    setenv("ZELQAR_CA_FILE", caFile.c_str(), 1);
    setenv("ZELQAR_CHALLENGE_SUFFIX", suffix.c_str(), 1);
    prepareOnline();
    loadOnlineSettings();
}

LocalService::~LocalService()
{
    // A service the test left running gets the ordinary stop, and is killed if that takes too
    // long.
    if (process.running())
        stop();
}

bool LocalService::start(const std::string& serviceFolder, const std::string& suffix, const std::string& logFile,
                         const std::vector<std::string>& options)
{
    // File names are appended directly, so the folder must end in a slash.
    folder = serviceFolder;
    if (!makeCertificates(folder + "certs"))
        return false;
    std::string ready = folder + "ready";
    // A ready file left by an earlier start in this folder would be taken for the new one and give
    // the old ports.
    std::filesystem::remove(ready);
    std::vector<std::string> argv = {ZELQAR_SERVICE_PROGRAM, "--data-dir", folder, "--cert",
                                     folder + "certs/server.pem", "--key", folder + "certs/server.key",
                                     "--ready-file", ready, "--log-file",
                                     logFile.empty() ? folder + "service.log" : logFile};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!process.start(argv, folder, {{"ZELQAR_CHALLENGE_SUFFIX", suffix}}))
        return false;
    bool listening = false, ended = false;
    // Both ports must be readable before the service counts as listening. Checking for an exit as
    // well ends the wait early when the program dies during start.
    waitUntil([&] {
        std::ifstream in(ready);
        listening = bool(in >> webPort >> securePort);
        ended = !listening && process.waitForExit(0, nullptr);
        return listening || ended;
    });
    return listening;
}

bool LocalService::stop()
{
    if (!process.running())
        return false;
    signalStop();
    return stoppedWithin(PATIENCE_MS);
}

void LocalService::signalStop()
{
    ::kill(process.processId(), SIGTERM);
}

bool LocalService::stoppedWithin(int timeoutMs, int status)
{
    int ended = -1;
    if (!process.waitForExit(timeoutMs, &ended)) {
        // A process that outlives the wait is killed so that it cannot run on into later tests;
        // the result is false whatever status was expected.
        process.kill();
        return false;
    }
    return ended == status;
}

std::string LocalService::secureBase() const
{
    return "https://127.0.0.1:" + std::to_string(securePort);
}

std::string LocalService::webBase() const
{
    return "http://127.0.0.1:" + std::to_string(webPort);
}

// A running service's log writes lines in the order it is given them: the
// line of a request sent now comes after those of every reply before it.
std::string LocalService::logText()
{
    std::string text = readFile(folder + "service.log");
    if (!process.running())
        return text;
    // The counter gives each call its own path, and the 404 shows the request was answered.
    // Searching for "/log-mark-1 404" with its space also keeps mark 1 from matching the line of
    // mark 10.
    std::string mark = "/log-mark-" + std::to_string(++marks);
    exchangeRaw(webPort, "GET " + mark + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    waitUntil([&] {
        text = readFile(folder + "service.log");
        return text.find(mark + " 404") != std::string::npos;
    });
    return text;
}

FixtureServers::FixtureServers(const std::string& certDir)
    : secure(std::make_unique<httplib::SSLServer>((certDir + "/server.pem").c_str(),
                                                   (certDir + "/server.key").c_str()))
{
    // Both servers send every GET and POST here, so answers can be added while they run without
    // touching httplib's own routing.
    auto any = [this](const httplib::Request& q, httplib::Response& r) { route(q, r); };
    for (httplib::Server* server : {&web, static_cast<httplib::Server*>(secure.get())}) {
        server->Get(".*", any);
        server->Post(".*", any);
    }
    // Binding comes before the threads start, so both port numbers are fixed once the constructor
    // returns.
    webPort = web.bind_to_any_port("127.0.0.1");
    securePort = secure->bind_to_any_port("127.0.0.1");
    webThread = std::thread([this] { web.listen_after_bind(); });
    secureThread = std::thread([this] { secure->listen_after_bind(); });
    // A server stopped before its loop runs would never stop.
    while (!web.is_running() || !secure->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FixtureServers::~FixtureServers()
{
    // Stopping makes the listen calls return, which the joins wait for; a thread destroyed while
    // still joinable would end the process.
    web.stop();
    secure->stop();
    webThread.join();
    secureThread.join();
}

void FixtureServers::answer(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> guard(lock);
    handlers.emplace_back(path, std::move(handler));
}

void FixtureServers::answerText(const std::string& path, const std::string& body,
                                const std::string& setCookie)
{
    // Body and cookie are captured by value, because the handler outlives this call.
    answer(path, [body, setCookie](const httplib::Request&, httplib::Response& response) {
        if (!setCookie.empty())
            response.set_header("Set-Cookie", setCookie);
        response.set_content(body, "text/plain");
    });
}

void FixtureServers::route(const httplib::Request& request, httplib::Response& response)
{
    // The handler is copied under the lock but called after its release, so it may itself call
    // answer or requests, and a slow one does not hold up other requests.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Recorded before the lookup, so requests that get a 404 are listed too. The record keeps
        // the query while the lookup ignores it: "/a?x=1" is answered by the handler for "/a".
        recorded.push_back({request.method, request.target, request.body,
                            request.get_header_value("Cookie")});
        // The latest answer set for a path wins.
        for (const auto& [path, candidate] : handlers)
            if (path == request.path)
                handler = candidate;
    }
    if (handler)
        handler(request, response);
    else
        response.status = 404;
}

std::string FixtureServers::secureBase() const
{
    return "https://127.0.0.1:" + std::to_string(securePort);
}

std::string FixtureServers::webBase() const
{
    return "http://127.0.0.1:" + std::to_string(webPort);
}

std::vector<RecordedRequest> FixtureServers::requests()
{
    std::lock_guard<std::mutex> guard(lock);
    // Returns a copy, which later requests do not change.
    return recorded;
}

void FixtureServers::clearRequests()
{
    std::lock_guard<std::mutex> guard(lock);
    recorded.clear();
}

std::unique_ptr<FixtureServers> serveOnlineFixtures(const std::string& dir, const std::string& suffix)
{
    if (!makeCertificates(dir + "certs"))
        return nullptr;
    // The servers come first, since the settings need the ports they were given.
    auto servers = std::make_unique<FixtureServers>(dir + "certs");
    useOnlineSettings(servers->secureBase(), servers->webBase(), dir + "certs/ca.pem", suffix);
    return servers;
}

} // namespace TestSupport
