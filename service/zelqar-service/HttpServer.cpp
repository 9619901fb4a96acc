#include "HttpServer.h"
#include "ServiceLimits.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <future>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

namespace {

// A descriptor that could not be accepted (the process has none left) is
// tried again after this long rather than at once in a busy loop.
constexpr auto ACCEPT_RETRY_DELAY = std::chrono::milliseconds(10);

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

void CHttpServer::accept()
{
    acceptor.async_accept(net::make_strand(io), [this](const error_code& ec, tcp::socket socket) {
        if (!acceptor.is_open())
            return;
        if (ec)
            return acceptLater();
        admit(std::move(socket));
        accept();
    });
}

void CHttpServer::acceptLater()
{
    retry.expires_after(ACCEPT_RETRY_DELAY);
    retry.async_wait([this](const error_code& ec) {
        if (!ec && acceptor.is_open())
            accept();
    });
}

// A connection the table refuses is closed at once: queued, it would only
// wait for a place that a slow client holds.
void CHttpServer::admit(tcp::socket socket)
{
    error_code ec;
    tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec)
        return;
    std::string address = remote.address().to_string();
    // A reply goes out in more than one write (after the TLS handshake's
    // tickets, or in records): none may wait for the client's delayed
    // acknowledgement of the one before.
    socket.set_option(tcp::no_delay(true), ec);
    auto connection =
        std::make_shared<CConnection>(std::move(socket), settings, table, Clock::now() + requestTime);
    if (table->admit(*connection, address))
        connection->start(address);
}
