#pragma once
// One connection of a server: on the secure server the TLS handshake,
// then the request's header and body, the reply and the close, all before
// one deadline. Each step waits for the socket to be ready and then reads
// or writes what is there without blocking, so a waiting connection costs
// a socket, a timer and the bytes it has sent, and no work until it sends
// more; a TLS session is made only once the client's first handshake
// record is there whole.

#include "ConnectionTable.h"
#include "HttpMessages.h"
#include "RequestParser.h"
#include "StateReport.h"
#include "TlsSession.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Answers a request through the responder, at once or later from any
// thread.
using RequestHandler = std::function<void(const CRequest&, Responder)>;
// Told of every reply sent.
using ReplyLogger = std::function<void(const CRequest&, int status)>;
// The reply to a request still unanswered at its deadline.
using LateReply = std::function<CReply(const CRequest&)>;

struct CServerSettings {
    ssl_ctx_st* tls = nullptr;  // null: plain HTTP
    std::size_t bodyLimit = 0;
    RequestHandler handler;
    ReplyLogger logger;
    LateReply lateReply;
    std::unique_ptr<CStateReport> failedHandshakes;  // with `tls`
};

class CConnection : public std::enable_shared_from_this<CConnection> {
public:
    using Clock = std::chrono::steady_clock;

    CConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<const CServerSettings> settings,
                std::shared_ptr<CConnectionTable> table, Clock::time_point deadline);
    ~CConnection();
    // Both from any thread.
    void start(const std::string& address);
    void cutSoon();

    CTablePlace tablePlace;

private:
    enum class Phase { greeting, handshake, reading, answering, replying, closing, cut };
    enum class Input { got, wantRead, wantWrite, ended, lost };
    using Step = void (CConnection::*)();

    void begin();
    void expired();
    void cut();

    void later(Step next);
    void awaitSocket(boost::asio::ip::tcp::socket::wait_type wait, short events, Step next);
    void awaitBytes(std::size_t bytes, Step next);
    void awaitWritable(Step next);
    bool recordWaiting(Step next);
    bool setLowWater(std::size_t bytes);
    bool clientGone();

    void greet();
    void handshake();
    void receive();
    Input readSome();
    Input readSecure(std::size_t room);
    Input readPlain(std::size_t room);
    bool parse();
    bool acceptHeader();
    void readBody();
    void refuse(const boost::beast::error_code& ec);
    void handle();

    void answer(const CReply& reply);
    void answerLate();
    void send(std::string bytes, Step then);
    void flush();
    void closeAfterReply();
    void drain();

    boost::asio::ip::tcp::socket socket;
    boost::asio::steady_timer timer;
    std::shared_ptr<const CServerSettings> settings;
    std::shared_ptr<CConnectionTable> table;
    Clock::time_point deadline;
    std::unique_ptr<CTlsSession> session;
    CRequestParser parser;
    std::string pending;   // read, not yet parsed
    std::size_t headerRead = 0;
    std::string outgoing;  // being sent
    std::size_t sent = 0;
    Step afterSend = nullptr;
    std::size_t lowWater = 1;
    std::size_t drained = 0;
    Phase phase = Phase::greeting;
    bool headerChecked = false;
};
