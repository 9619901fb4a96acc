#pragma once
// One HTTP or HTTPS server of the service on 127.0.0.1, on Boost.Beast over
// Asio: every connection is a chain of asynchronous steps on a few shared
// threads, so a slow or idle client holds a socket and a small buffer and
// never a thread. Each connection serves one request within the limits of
// ServiceLimits.h and closes.

#include "HttpMessages.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstddef>
#include <memory>
#include <string>

// Answers a request through the responder, from any thread.
using RequestHandler = std::function<void(const CRequest&, Responder)>;
// Told of every reply sent.
using ReplyLogger = std::function<void(const CRequest&, int status)>;

class CHttpServer {
public:
    // Speaks TLS with `tls` when it is given, plain HTTP otherwise; takes
    // request bodies up to `bodyLimit` bytes and at most `connectionCap`
    // connections at once.
    CHttpServer(boost::asio::io_context& io, boost::asio::ssl::context* tls, std::size_t bodyLimit,
                std::size_t connectionCap, RequestHandler handler, ReplyLogger logger);
    ~CHttpServer();
    // Binds 127.0.0.1:`port` (0: any free port); false with `error` set.
    bool listen(int port, std::string& error);
    int port() const { return boundPort; }
    // Accepts connections until stop().
    void start();
    // Takes no new connection; waits until the open ones end (each within
    // its time limit). Call from a thread that does not run `io`.
    void stop();

    struct Settings;

private:
    void accept();
    void acceptLater();
    void admit(boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& io;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
    std::shared_ptr<Settings> settings;
    int boundPort = 0;
};
