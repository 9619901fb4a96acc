#include "Connection.h"
#include "ServiceLimits.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

const std::string CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

// What a refused client may still send before its connection is closed
// regardless.
constexpr std::size_t DRAIN_LIMIT = 64 * 1024;

// Read from the socket at most this much at a time, on the stack.
constexpr std::size_t READ_PIECE = 4096;

// A client that sends many small records at once is served that many
// steps in a row, then lets the thread serve others.
constexpr int STEPS_BEFORE_YIELD = 64;

bool isParseError(const beast::error_code& ec)
{
    return ec.category() == beast::error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

CConnection::CConnection(tcp::socket socket, std::shared_ptr<const CServerSettings> settings,
                         std::shared_ptr<CConnectionTable> table, Clock::time_point deadline)
    : socket(std::move(socket)), timer(this->socket.get_executor()), settings(std::move(settings)),
      table(std::move(table)), deadline(deadline),
      parser(MAX_HEADER_BYTES, MAX_HEADER_FIELDS, this->settings->bodyLimit)
{
}

CConnection::~CConnection()
{
    table->leave(*this);
}

void CConnection::start(const std::string& address)
{
    parser.request().remoteAddress = address;
    parser.request().deadline = deadline;
    net::post(socket.get_executor(), [self = shared_from_this()] { self->begin(); });
}

void CConnection::cutSoon()
{
    net::post(socket.get_executor(), [self = shared_from_this()] { self->cut(); });
}

void CConnection::begin()
{
    if (phase == Phase::cut)
        return;
    timer.expires_at(deadline);
    timer.async_wait([self = shared_from_this()](const beast::error_code& ec) {
        if (!ec)
            self->expired();
    });
    if (settings->tls) {
        greet();
    } else {
        phase = Phase::reading;
        receive();
    }
}

// A request being answered gets the late reply and a moment to send it;
// anything else is cut.
void CConnection::expired()
{
    if (phase == Phase::answering)
        answerLate();
    else
        cut();
}

void CConnection::cut()
{
    if (phase == Phase::cut)
        return;
    phase = Phase::cut;
    beast::error_code ignored;
    timer.cancel();
    socket.close(ignored);
    session.reset();
    table->leave(*this);
}

// --- Waiting for the socket ---

// A step taken up on a later turn, unless the connection is cut by then:
// the cut has freed its TLS session.
void CConnection::later(Step next)
{
    net::post(socket.get_executor(), [self = shared_from_this(), next] {
        if (self->phase != Phase::cut)
            ((*self).*next)();
    });
}

// Each wait is for the socket's next change: the reactor reports one only
// once, so a change that came before the wait began is looked for here
// and wakes the wait at once. Its error code tells the step nothing: it is
// that wake-up's cancel, or the close of a cut, which the phase tells; a
// socket that fails wakes the wait without one, and the step's read or
// write meets the failure.
void CConnection::awaitSocket(tcp::socket::wait_type wait, short events, Step next)
{
    socket.async_wait(wait, [self = shared_from_this(), next](const beast::error_code&) {
        if (self->phase != Phase::cut)
            ((*self).*next)();
    });
    pollfd state = {socket.native_handle(), events, 0};
    if (::poll(&state, 1, 0) != 0)
        socket.cancel();
}

// A socket that cannot be told how much to wait for would wake its wait
// at every byte, for ever: it is cut.
void CConnection::awaitBytes(std::size_t bytes, Step next)
{
    if (!setLowWater(bytes))
        return cut();
    awaitSocket(tcp::socket::wait_read, POLLIN | POLLRDHUP, next);
}

void CConnection::awaitWritable(Step next)
{
    awaitSocket(tcp::socket::wait_write, POLLOUT, next);
}

// True when the client's next TLS record is there whole; else waits for
// it with `next`, or cuts a client that has gone.
bool CConnection::recordWaiting(Step next)
{
    if (wholeRecordWaiting(socket.native_handle()) > 0)
        return true;
    if (clientGone())
        cut();
    else
        awaitBytes(bytesForWholeRecord(socket.native_handle()), next);
    return false;
}

// The socket reports itself readable only once this many bytes are there
// (or the client has closed).
bool CConnection::setLowWater(std::size_t bytes)
{
    if (bytes == lowWater)
        return true;
    int value = int(bytes);
    if (::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVLOWAT, &value, sizeof value) != 0)
        return false;
    lowWater = bytes;
    return true;
}

bool CConnection::clientGone()
{
    pollfd state = {socket.native_handle(), POLLRDHUP, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// --- The TLS handshake ---

// Before the client's first record is there whole, the connection is a
// socket and nothing more.
void CConnection::greet()
{
    if (!recordWaiting(&CConnection::greet))
        return;
    if (!table->takeSession(*this))
        return cut();
    session = std::make_unique<CTlsSession>(settings->tls, socket.native_handle());
    if (!session->made())
        return cut();
    phase = Phase::handshake;
    handshake();
}

void CConnection::handshake()
{
    for (int step = 0; step < STEPS_BEFORE_YIELD; step++) {
        switch (session->handshake()) {
        case CTlsSession::Outcome::done:
            phase = Phase::reading;
            return receive();
        case CTlsSession::Outcome::wantRead:
            if (recordWaiting(&CConnection::handshake))
                continue;
            return;
        case CTlsSession::Outcome::wantWrite:
            return awaitWritable(&CConnection::handshake);
        default:
            settings->failedHandshakes->occurred();
            return cut();
        }
    }
    later(&CConnection::handshake);
}

// --- The request ---

void CConnection::receive()
{
    for (int step = 0; step < STEPS_BEFORE_YIELD; step++) {
        switch (readSome()) {
        case Input::got:
            if (!parse())
                return;
            continue;
        case Input::wantRead:
            if (!session)
                return awaitBytes(1, &CConnection::receive);
            if (recordWaiting(&CConnection::receive))
                continue;
            return;
        case Input::wantWrite:
            return awaitWritable(&CConnection::receive);
        default:
            // A client that ends before its request is whole is only
            // closed.
            return cut();
        }
    }
    later(&CConnection::receive);
}

// The header is read no further than its limit, counted from its first
// byte (the parser would count the request line and the fields apart), so
// that it is seen whole or too long; a body is read a piece at a time and
// the parser keeps only what the routes read.
CConnection::Input CConnection::readSome()
{
    bool inHeader = !parser.is_header_done();
    std::size_t room = inHeader ? MAX_HEADER_BYTES - headerRead : READ_PIECE;
    std::size_t before = pending.size();
    Input input = session ? readSecure(room) : readPlain(room);
    if (inHeader)
        headerRead += pending.size() - before;
    return input;
}

CConnection::Input CConnection::readSecure(std::size_t room)
{
    switch (session->read(pending, room)) {
    case CTlsSession::Outcome::done: return Input::got;
    case CTlsSession::Outcome::wantRead: return Input::wantRead;
    case CTlsSession::Outcome::wantWrite: return Input::wantWrite;
    case CTlsSession::Outcome::closed: return Input::ended;
    default: return Input::lost;
    }
}

CConnection::Input CConnection::readPlain(std::size_t room)
{
    char piece[READ_PIECE];
    ssize_t got = ::recv(socket.native_handle(), piece, std::min(room, sizeof piece), MSG_DONTWAIT);
    if (got > 0) {
        pending.append(piece, std::size_t(got));
        return Input::got;
    }
    if (got == 0)
        return Input::ended;
    return wouldBlock() ? Input::wantRead : Input::lost;
}

// Feeds what was read to the parser; true while more of the request is
// wanted.
bool CConnection::parse()
{
    for (;;) {
        beast::error_code ec;
        std::size_t used = parser.feed(pending, ec);
        pending.erase(0, used);
        if (ec == http::error::need_more && !parser.is_header_done() && headerRead >= MAX_HEADER_BYTES)
            ec = http::error::header_limit;
        if (ec == http::error::need_more)
            return true;
        if (ec) {
            refuse(ec);
            return false;
        }
        if (!headerChecked && parser.is_header_done()) {
            headerChecked = true;
            if (!acceptHeader())
                return false;
        }
        if (parser.is_done()) {
            handle();
            return false;
        }
        if (used == 0 || pending.empty())
            return true;
    }
}

// False when the header has been answered already: a malformed request,
// or one whose client waits for leave to send its body.
bool CConnection::acceptHeader()
{
    const CRequest& request = parser.request();
    if (!isKnownMethod(request.method) || (parser.version() != 10 && parser.version() != 11)) {
        answer(emptyReply(400));
        return false;
    }
    if (parser.is_done() || !parser.expectsContinue() || parser.version() != 11)
        return true;
    send(CONTINUE, &CConnection::readBody);
    return false;
}

// A client may send its body without waiting for leave: what came with
// the header is parsed first.
void CConnection::readBody()
{
    if (parse())
        receive();
}

// A request the parser stopped is answered with the reason.
void CConnection::refuse(const beast::error_code& ec)
{
    if (ec == http::error::header_limit) {
        // The request line is what is too long when it does not end within
        // the limit; the parser may keep it unparsed until it finds the
        // header's end.
        bool lineEnded = !parser.request().method.empty() || pending.find('\n') != std::string::npos;
        return answer(emptyReply(lineEnded ? 431 : 414));
    }
    if (ec == http::error::body_limit)
        return answer(emptyReply(413));
    if (isParseError(ec))
        return answer(emptyReply(400));
    cut();
}

// The route's answer may come long after the connection has gone (a
// hiscore that waited on a stalled disk): it does not keep the connection.
void CConnection::handle()
{
    phase = Phase::answering;
    table->requestRead(*this);
    std::weak_ptr<CConnection> weak = shared_from_this();
    settings->handler(parser.request(), [weak](const CReply& reply) {
        if (std::shared_ptr<CConnection> self = weak.lock())
            net::post(self->socket.get_executor(), [self, reply] {
                if (self->phase == Phase::answering)
                    self->answer(reply);
            });
    });
}

// --- The reply ---

void CConnection::answer(const CReply& reply)
{
    phase = Phase::replying;
    const CRequest& request = parser.request();
    settings->logger(request, reply.status);
    send(replyBytes(reply, request.method == "HEAD"), &CConnection::closeAfterReply);
}

void CConnection::answerLate()
{
    timer.expires_after(LATE_REPLY_TIME);
    timer.async_wait([self = shared_from_this()](const beast::error_code& ec) {
        if (!ec)
            self->cut();
    });
    answer(settings->lateReply(parser.request()));
}

void CConnection::send(std::string bytes, Step then)
{
    outgoing = std::move(bytes);
    sent = 0;
    afterSend = then;
    flush();
}

void CConnection::flush()
{
    if (session) {
        switch (session->write(outgoing, sent)) {
        case CTlsSession::Outcome::done: break;
        case CTlsSession::Outcome::wantWrite: return awaitWritable(&CConnection::flush);
        case CTlsSession::Outcome::wantRead:
            if (recordWaiting(&CConnection::flush))
                flush();
            return;
        default: return cut();
        }
    }
    while (sent < outgoing.size()) {
        ssize_t wrote = ::send(socket.native_handle(), outgoing.data() + sent, outgoing.size() - sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote < 0)
            return wouldBlock() ? awaitWritable(&CConnection::flush) : cut();
        sent += std::size_t(wrote);
    }
    std::string().swap(outgoing);
    (this->*afterSend)();
}

// The TLS session ends with its alert; what the client still sends is
// read and dropped until it closes: closed with unread bytes, the
// connection would be reset, and the reset could destroy the reply
// before the client reads it. The session is given back before its alert
// goes: a client that has read the alert and comes back finds it free.
void CConnection::closeAfterReply()
{
    if (!table->answered(*this))
        return cut();
    if (session) {
        table->giveBackSession(*this);
        session->close();
        session.reset();
    }
    phase = Phase::closing;
    ::shutdown(socket.native_handle(), SHUT_WR);
    drain();
}

void CConnection::drain()
{
    char piece[READ_PIECE];
    for (;;) {
        ssize_t got = ::recv(socket.native_handle(), piece, sizeof piece, MSG_DONTWAIT);
        if (got < 0 && wouldBlock())
            return awaitBytes(1, &CConnection::drain);
        drained += got > 0 ? std::size_t(got) : 0;
        if (got <= 0 || drained >= DRAIN_LIMIT)
            return cut();
    }
}
