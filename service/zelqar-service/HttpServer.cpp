#include "HttpServer.h"
#include "ServiceLimits.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

namespace {

// A descriptor that could not be accepted (the process has none left) is
// tried again after this long rather than at once in a busy loop.
constexpr auto ACCEPT_RETRY_DELAY = std::chrono::milliseconds(10);
// Connections taken from the listen queue in one go.
constexpr int ACCEPT_BATCH = 256;

std::string addressOf(const sockaddr_in& peer)
{
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return text;
}

} // namespace

std::size_t addressShareOf(std::size_t cap)
{
    return std::max(MIN_ADDRESS_SHARE, cap / ADDRESS_SHARE_PARTS);
}

CHttpServer::CHttpServer(net::io_context& io, net::ssl::context* tls, const CServerLimits& limits,
                         RequestHandler handler, ReplyLogger logger, LateReply lateReply)
    : io(io), acceptor(net::make_strand(io)), retry(acceptor.get_executor()),
      settings(std::make_shared<CServerSettings>(CServerSettings{tls ? tls->native_handle() : nullptr,
                                                                 limits.bodyBytes, std::move(handler),
                                                                 std::move(logger), std::move(lateReply)})),
      table(std::make_shared<CConnectionTable>(limits.connections, addressShareOf(limits.connections),
                                               limits.sessions)),
      requestTime(limits.requestTime)
{
    if (tls)
        prepareTlsSessions();
}

bool CHttpServer::listen(int port, std::string& error)
{
    error_code ec;
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), net::ip::port_type(port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (!ec)
        acceptor.non_blocking(true, ec);
    if (ec) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    boundPort = acceptor.local_endpoint().port();
    return true;
}

void CHttpServer::start()
{
    net::post(acceptor.get_executor(), [this] { accept(); });
}

void CHttpServer::stopAccepting()
{
    std::promise<void> closed;
    net::post(acceptor.get_executor(), [this, &closed] {
        error_code ignored;
        acceptor.close(ignored);
        retry.cancel();
        closed.set_value();
    });
    closed.get_future().wait();
}

void CHttpServer::closeConnections(Clock::time_point until)
{
    table->waitUntilEmpty(std::max(until - Clock::now(), Clock::duration::zero()));
    table->cutAll();
}

// Waits for the listen queue to hold a connection; one that came before
// the wait began is looked for at once, as the reactor reports a change
// only once.
void CHttpServer::accept()
{
    acceptor.async_wait(tcp::acceptor::wait_read, [this](const error_code&) {
        if (acceptor.is_open())
            acceptWaiting() ? accept() : acceptLater();
    });
    pollfd state = {acceptor.native_handle(), POLLIN, 0};
    if (::poll(&state, 1, 0) > 0)
        acceptor.cancel();
}

// Takes what waits in the listen queue in one go: behind a crowd, a
// player's connection would otherwise wait there for a turn of the
// handlers for each connection ahead of it. False when the process has no
// descriptor left.
bool CHttpServer::acceptWaiting()
{
    for (int taken = 0; taken < ACCEPT_BATCH; taken++) {
        sockaddr_in peer = {};
        socklen_t length = sizeof peer;
        int accepted = ::accept4(acceptor.native_handle(), reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (accepted >= 0)
            admit(accepted, addressOf(peer));
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            return false;
        // Anything else is a connection that went away before it was taken.
    }
    return true;
}

void CHttpServer::acceptLater()
{
    retry.expires_after(ACCEPT_RETRY_DELAY);
    retry.async_wait([this](const error_code& ec) {
        if (!ec && acceptor.is_open())
            accept();
    });
}

// A connection the table refuses is closed at once, before it costs more
// than its descriptor: queued, it would only wait for a place that a slow
// client holds.
void CHttpServer::admit(int accepted, const std::string& address)
{
    if (!table->wouldAdmit(address)) {
        ::close(accepted);
        return;
    }
    tcp::socket socket(net::make_strand(io));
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
