#pragma once
// One HTTP or HTTPS server of the service on 127.0.0.1, on Asio: every
// connection (Connection.h) is a chain of steps on a few shared threads,
// so a slow or idle client holds a socket and never a thread. Each
// connection serves one request within the limits of ServiceLimits.h and
// closes.

#include "Connection.h"
#include "ConnectionTable.h"
#include "ServiceLimits.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// What one server takes at most.
struct CServerLimits {
    std::size_t bodyBytes = 0;
    std::size_t connections = MAX_CONNECTIONS;
    std::size_t sessions = MAX_TLS_SESSIONS;
    std::chrono::steady_clock::duration requestTime = REQUEST_TIME_LIMIT;
};

class CHttpServer {
public:
    // Speaks TLS with `tls` when it is given, plain HTTP otherwise; tells
    // the operator, through `note`, of the faults its clients meet again
    // and again, naming itself `name`.
    CHttpServer(boost::asio::io_context& io, boost::asio::ssl::context* tls, const std::string& name,
                const CServerLimits& limits, RequestHandler handler, ReplyLogger logger, LateReply lateReply,
                const CStateReport::Log& note);
    // Binds 127.0.0.1:`port` (0: any free port) and, for TLS, makes what
    // its sessions need; false with `error` set.
    bool listen(int port, std::string& error);
    int port() const { return boundPort; }
    // Accepts connections until stopAccepting().
    void start();
    // For a stop, in this order, from a thread that does not run `io`:
    // take no new connection; cut the idle ones; let those whose request
    // is being answered finish, their clients read the reply and close,
    // until `until`, then cut the rest.
    void stopAccepting();
    void cutIdle() { table->cutIdle(); }
    void closeConnections(std::chrono::steady_clock::time_point until);
    std::size_t openConnections() { return table->open(); }
    // From any thread, every second or so: says what the operator is due
    // (CStateReport::look); for a stop, once its connections are closed,
    // the end of every fault that goes on.
    void sayDue(std::chrono::steady_clock::time_point now);
    void sayEnds();

private:
    // One of the loops that accept from the server's listening socket,
    // through a descriptor of its own, on a strand of its own.
    struct AcceptLoop {
        explicit AcceptLoop(boost::asio::io_context& io);
        boost::asio::ip::tcp::acceptor socket;
        boost::asio::steady_timer retry;
    };

    static void shareSocket(boost::asio::ip::tcp::acceptor& from, boost::asio::ip::tcp::acceptor& to,
                            boost::system::error_code& ec);
    void accept(AcceptLoop& loop);
    bool acceptWaiting(AcceptLoop& loop);
    void acceptLater(AcceptLoop& loop);
    void admit(int accepted, const std::string& address);

    boost::asio::io_context& io;
    std::vector<std::unique_ptr<AcceptLoop>> loops;
    std::shared_ptr<const CServerSettings> settings;
    std::shared_ptr<CConnectionTable> table;
    std::chrono::steady_clock::duration requestTime;
    int boundPort = 0;
};

// How many connections one address may hold on a server of `cap`.
std::size_t addressShareOf(std::size_t cap);
