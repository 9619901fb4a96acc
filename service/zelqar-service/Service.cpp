#include "Service.h"
#include "ServiceLimits.h"

#include <boost/system/system_error.hpp>

#include <malloc.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// Memory that a crowd's connections leave behind stays with the allocator
// unless it is handed back; it is, once this many fewer connections are
// open than at the most since the last time.
constexpr std::size_t TRIM_AFTER_LEAVING = 512;
constexpr auto TIDY_INTERVAL = std::chrono::seconds(1);

// Each server's threads: one a core, up to MAX_SERVER_THREADS.
std::size_t loopsPerServer()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, MAX_SERVER_THREADS);
}

// Paths are logged without the game-data token they may carry.
std::string loggedPath(const std::string& path)
{
    if (path.compare(0, 8, "/gds/ld/") != 0)
        return path;
    return path.substr(0, path.find_last_of('/') + 1) + "<token>";
}

// The process may keep open as many files as the system lets it: each
// connection is one.
std::size_t raiseDescriptorLimit()
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return std::size_t(limit.rlim_cur);
}

// Written aside and renamed, so that a reader never sees half of it;
// false with errno set when it cannot be.
bool writeWhole(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return false;
    bool written = std::fputs(text.c_str(), file) >= 0;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    int reason = errno;
    std::remove(temporary.c_str());
    errno = reason;
    return false;
}

} // namespace

std::size_t connectionCapFor(std::size_t descriptors)
{
    std::size_t usable = descriptors > RESERVED_DESCRIPTORS ? descriptors - RESERVED_DESCRIPTORS : 0;
    return std::min(MAX_CONNECTIONS, usable / 2);
}

CService::CService(const CServiceOptions& options)
    : options(options), log(STDOUT_FILENO, MAX_WAITING_LOG_BYTES), webLoops(loopsPerServer()),
      secureLoops(loopsPerServer()), tls(boost::asio::ssl::context::tls_server), tidy(webLoops[0]),
      sessions(options.sessions),
      webRoutes(hiscores, options.version),
      secureRoutes(sessions, levels, hiscores, options.version, options.challengeSuffix)
{
}

CService::~CService()
{
    stop();
}

bool CService::useCertificate(std::string& error)
{
    if (SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION) != 1) {
        error = "OpenSSL cannot hold the secure server to TLS 1.2 and later";
        return false;
    }
    try {
        tls.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_compression);
        // An idle or half-done handshake keeps no record buffers, and a
        // reply the socket took in part is sent on from where it stopped.
        SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                                                  SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // One ticket is all a game's client resumes with (its second request
        // of an operation); the second that TLS 1.3 sends by default would
        // cost every handshake for nothing.
        SSL_CTX_set_num_tickets(tls.native_handle(), 1);
        tls.use_certificate_chain_file(options.certificateFile);
        tls.use_private_key_file(options.keyFile, boost::asio::ssl::context::pem);
        if (SSL_CTX_check_private_key(tls.native_handle()) == 1)
            return true;
    } catch (const boost::system::system_error&) {
    }
    error = "cannot use the certificate " + options.certificateFile + " with its key";
    return false;
}

bool CService::start(std::string& error)
{
    std::size_t descriptors = raiseDescriptorLimit();
    std::size_t cap = connectionCapFor(descriptors);
    if (cap < MIN_CONNECTIONS) {
        error = "the process may open only " + std::to_string(descriptors) +
                " files (ulimit -n); the service needs at least " +
                std::to_string(RESERVED_DESCRIPTORS + 2 * MIN_CONNECTIONS);
        return false;
    }
    if (!levels.load(options.levelFile, error) || !useCertificate(error))
        return false;
    // Without its database the service still serves all that needs no
    // write; the table says why, and tries again at each submission.
    hiscores.open(options.dataDir + "/hiscores.sqlite",
                  [this](const std::string& line) { note("zelqar-service: " + line); });
    auto logger = [this](const CRequest& request, int status) { logReply(request, status); };
    CServerLimits webLimits, secureLimits;
    webLimits.bodyBytes = WEB_BODY_LIMIT;
    secureLimits.bodyBytes = SECURE_BODY_LIMIT;
    webLimits.connections = secureLimits.connections = cap;
    auto operatorNote = [this](const std::string& line) { note(line); };
    web = std::make_unique<CHttpServer>(
        webLoops, nullptr, "web", webLimits,
        [this](const CRequest& request, const Responder& respond) { webRoutes.answer(request, respond); }, logger,
        CWebRoutes::lateReply, operatorNote);
    secure = std::make_unique<CHttpServer>(
        secureLoops, &tls, "secure", secureLimits,
        [this](const CRequest& request, const Responder& respond) { secureRoutes.answer(request, respond); },
        logger, CSecureRoutes::lateReply, operatorNote);
    return web->listen(options.httpPort, error) && secure->listen(options.httpsPort, error);
}

void CService::run()
{
    web->start();
    secure->start();
    tidyLater();
    webLoops.run();
    secureLoops.run();
    running = true;
}

bool CService::announceReady(std::string& error)
{
    std::string ports = std::to_string(webPort()) + ' ' + std::to_string(securePort()) + '\n';
    if (!options.readyFile.empty() && !writeWhole(options.readyFile, ports)) {
        error = "cannot write the ready file " + options.readyFile + ": " + std::strerror(errno);
        return false;
    }
    note("zelqar-service: web http://127.0.0.1:" + std::to_string(webPort()) + " secure https://127.0.0.1:" +
         std::to_string(securePort()));
    return true;
}

// Both servers stop taking connections at once and drop the idle ones;
// the requests being answered have a moment to finish.
bool CService::stop()
{
    if (!std::exchange(running, false))
        return true;
    auto until = std::chrono::steady_clock::now() + STOP_GRACE;
    web->stopAccepting();
    secure->stopAccepting();
    web->cutIdle();
    secure->cutIdle();
    web->closeConnections(until);
    secure->closeConnections(until);
    web->sayEnds();
    secure->sayEnds();
    bool closed = hiscores.closeWithin(STORE_CLOSE_TIME);
    if (!closed)
        note("zelqar-service: the hiscore database did not answer in time (a stalled disk?): stopping without "
             "it; what it had not committed was never acknowledged");
    // The tidy timer may be arming itself on a server thread: it is left
    // to the stopped loops, never touched from here.
    webLoops.stop();
    secureLoops.stop();
    note("zelqar-service: stopped");
    // The process may end at once, without waiting for the log's thread.
    log.drain(LOG_CLOSE_TIME);
    return closed;
}

// Each second: memory handed back after a crowd, and what the operator
// is due of the servers' faults.
void CService::tidyLater()
{
    tidy.expires_after(TIDY_INTERVAL);
    tidy.async_wait([this](const boost::system::error_code& ec) {
        if (ec)
            return;
        auto now = std::chrono::steady_clock::now();
        web->sayDue(now);
        secure->sayDue(now);
        std::size_t open = web->openConnections() + secure->openConnections();
        mostOpen = std::max(mostOpen, open);
        if (mostOpen - open >= TRIM_AFTER_LEAVING) {
            malloc_trim(0);
            mostOpen = open;
        }
        tidyLater();
    });
}

void CService::logReply(const CRequest& request, int status)
{
    note(request.remoteAddress + " " + request.method + " " + loggedPath(request.target) + " " +
         std::to_string(status));
}

void CService::note(const std::string& line)
{
    log.write(line);
}
