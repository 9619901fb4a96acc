#include "HttpServer.h"
#include "ServiceLimits.h"

#include <boost/asio/post.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

namespace {

// A descriptor that could not be accepted (the process has none left) is
// tried again after this long rather than at once in a busy loop.
constexpr auto ACCEPT_RETRY_DELAY = std::chrono::milliseconds(10);
// Connections taken from a listen queue in one go.
constexpr int ACCEPT_BATCH = 256;

std::string addressOf(const sockaddr_in& peer)
{
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return text;
}

// A secure server tells the operator of handshakes that fail.
std::shared_ptr<CServerSettings> settingsOf(net::ssl::context* tls, const std::string& name,
                                            const CServerLimits& limits, RequestHandler handler, ReplyLogger logger,
                                            LateReply lateReply, const CStateReport::Log& note)
{
    auto settings = std::make_shared<CServerSettings>();
    settings->tls = tls ? tls->native_handle() : nullptr;
    settings->bodyLimit = limits.bodyBytes;
    settings->handler = std::move(handler);
    settings->logger = std::move(logger);
    settings->lateReply = std::move(lateReply);
    if (tls)
        settings->failedHandshakes = std::make_unique<CStateReport>(
            note, CStateReport::Ends::whenQuiet, "zelqar-service: TLS handshakes fail on the " + name + " server",
            "zelqar-service: TLS handshakes no longer fail on the " + name + " server", "handshakes failed");
    return settings;
}

} // namespace

std::size_t addressShareOf(std::size_t cap)
{
    return std::max(MIN_ADDRESS_SHARE, cap / ADDRESS_SHARE_PARTS);
}

// An accept loop on each event loop: a crowd's connections are taken by
// several at once, so that a player's connection never waits long behind
// a whole crowd's, and each loop runs a share of them.
CHttpServer::CHttpServer(CEventLoops& eventLoops, net::ssl::context* tls, const std::string& name,
                         const CServerLimits& limits, RequestHandler handler, ReplyLogger logger, LateReply lateReply,
                         const CStateReport::Log& note)
    : settings(settingsOf(tls, name, limits, std::move(handler), std::move(logger), std::move(lateReply), note)),
      table(std::make_shared<CConnectionTable>(limits.connections, addressShareOf(limits.connections),
                                               limits.sessions, name, note)),
      requestTime(limits.requestTime)
{
    for (std::size_t i = 0; i < eventLoops.size(); i++)
        loops.push_back(std::make_unique<AcceptLoop>(eventLoops[i]));
}

CHttpServer::AcceptLoop::AcceptLoop(net::io_context& io) : io(io), socket(io), retry(io)
{
}

// One socket listens on the port, and only this process may: without
// SO_REUSEPORT no other process (another copy of the service, say) can
// listen there beside it and take a share of its players, and a port it
// holds stops the other's start. Each accept loop takes from the socket's
// queue through a descriptor of its own, as its reactor waits on one
// descriptor for one loop.
bool CHttpServer::listen(int port, std::string& error)
{
    if (settings->tls && !prepareTlsSessions()) {
        error = "OpenSSL cannot make the secure server's sessions";
        return false;
    }
    error_code ec;
    tcp::acceptor& first = loops.front()->socket;
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), net::ip::port_type(port));
    first.open(endpoint.protocol(), ec);
    // A restart may bind while its last run's connections linger.
    if (!ec)
        first.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        first.bind(endpoint, ec);
    if (!ec)
        first.listen(net::socket_base::max_listen_connections, ec);
    for (std::size_t i = 1; i < loops.size() && !ec; i++)
        shareSocket(first, loops[i]->socket, ec);
    for (const std::unique_ptr<AcceptLoop>& loop : loops)
        if (!ec)
            loop->socket.non_blocking(true, ec);
    if (ec) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    boundPort = first.local_endpoint().port();
    listening = first.native_handle();
    return true;
}

void CHttpServer::shareSocket(tcp::acceptor& from, tcp::acceptor& to, error_code& ec)
{
    int copy = ::dup(from.native_handle());
    if (copy < 0) {
        ec = error_code(errno, boost::system::system_category());
        return;
    }
    to.assign(tcp::v4(), copy, ec);
    if (ec)
        ::close(copy);
}

void CHttpServer::start()
{
    for (const std::unique_ptr<AcceptLoop>& loop : loops)
        net::post(loop->socket.get_executor(), [this, &loop = *loop] { accept(loop); });
}

// The kernel stops the socket listening at once: a connection still in
// its queue is reset and a later one refused, however long the loops take
// to see it, which they do as their waits wake and accept no more. Waiting
// for the loops instead, behind all that a crowd had queued there, the
// port took connections and answered them for a while after the stop.
void CHttpServer::stopAccepting()
{
    if (listening >= 0)
        ::shutdown(std::exchange(listening, -1), SHUT_RD);
}

void CHttpServer::closeConnections(Clock::time_point until)
{
    table->waitUntilEmpty(std::max(until - Clock::now(), Clock::duration::zero()));
    table->cutAll();
}

void CHttpServer::sayDue(Clock::time_point now)
{
    table->sayDue(now);
    if (settings->failedHandshakes)
        settings->failedHandshakes->look(now);
}

void CHttpServer::sayEnds()
{
    table->sayEnds();
    if (settings->failedHandshakes)
        settings->failedHandshakes->finish();
}

// Waits for the listen queue to hold a connection; one that came before
// the wait began is looked for at once, as the reactor reports a change
// only once. The wait's error code is only ever that look's cancel: the
// loop's socket is closed after its last wait, and a stop is told by the
// accept that follows the wait.
void CHttpServer::accept(AcceptLoop& loop)
{
    tcp::acceptor& socket = loop.socket;
    socket.async_wait(tcp::acceptor::wait_read, [this, &loop](const error_code&) {
        switch (acceptWaiting(loop)) {
        case Taken::all: return accept(loop);
        case Taken::noDescriptor: return acceptLater(loop);
        case Taken::notListening: return stopLoop(loop);
        }
    });
    pollfd state = {socket.native_handle(), POLLIN, 0};
    if (::poll(&state, 1, 0) > 0)
        socket.cancel();
}

// Takes what waits in the listen queue in one go: behind a crowd, a
// player's connection would otherwise wait there for a turn of the
// handlers for each connection ahead of it.
CHttpServer::Taken CHttpServer::acceptWaiting(AcceptLoop& loop)
{
    for (int taken = 0; taken < ACCEPT_BATCH; taken++) {
        sockaddr_in peer = {};
        socklen_t length = sizeof peer;
        int accepted = ::accept4(loop.socket.native_handle(), reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (accepted >= 0)
            admit(loop, accepted, addressOf(peer));
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Taken::all;
        else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            return Taken::noDescriptor;
        else if (errno == EINVAL)
            return Taken::notListening;
        // Anything else is a connection that went away before it was taken.
    }
    return Taken::all;
}

// A stopped server's descriptors go with its loops' last turns, and the
// port with the last of them.
void CHttpServer::stopLoop(AcceptLoop& loop)
{
    error_code ignored;
    loop.socket.close(ignored);
}

void CHttpServer::acceptLater(AcceptLoop& loop)
{
    loop.retry.expires_after(ACCEPT_RETRY_DELAY);
    loop.retry.async_wait([this, &loop](const error_code& ec) {
        if (!ec)
            accept(loop);
    });
}

// A connection the table refuses is closed at once, before it costs more
// than its descriptor: queued, it would only wait for a place that a slow
// client holds. The table's admit() below refuses it as well, once its
// socket and its connection are made: the look ahead spares only those.
void CHttpServer::admit(AcceptLoop& loop, int accepted, const std::string& address)
{
    if (!table->wouldAdmit(address)) {
        ::close(accepted);
        return;
    }
    tcp::socket socket(loop.io);
    error_code ec;
    socket.assign(tcp::v4(), accepted, ec);
    if (ec) {
        ::close(accepted);
        return;
    }
    // A reply goes out in more than one write (after the TLS handshake's
    // tickets, or in records): none may wait for the client's delayed
    // acknowledgement of the one before.
    socket.set_option(tcp::no_delay(true), ec);
    auto connection =
        std::make_shared<CConnection>(std::move(socket), settings, table, Clock::now() + requestTime);
    if (table->admit(*connection, address))
        connection->start(address);
}
