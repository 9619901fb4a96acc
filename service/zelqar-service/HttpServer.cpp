#include "HttpServer.h"
#include "RequestParser.h"
#include "ServiceLimits.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using Clock = std::chrono::steady_clock;

namespace {

const std::string CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

// The read buffer holds a whole header and the start of a body; the
// parser's own limits end a request long before the buffer is full.
constexpr std::size_t READ_BUFFER_LIMIT = 2 * MAX_HEADER_BYTES;

// A TLS record's header: its type, version and length; a client's first
// record is a handshake record.
constexpr std::size_t RECORD_HEADER_BYTES = 5;
constexpr unsigned char TLS_HANDSHAKE_RECORD = 0x16;
// How often a connection whose first handshake record is still coming in
// looks whether it has come.
constexpr auto HELLO_LOOK_INTERVAL = std::chrono::milliseconds(50);

// What a refused client may still send before its connection is closed
// regardless.
constexpr std::size_t DRAIN_LIMIT = 64 * 1024;

// A descriptor that could not be accepted (the process has none left) is
// tried again after this long rather than at once in a busy loop.
constexpr auto ACCEPT_RETRY_DELAY = std::chrono::milliseconds(10);

bool isParseError(const beast::error_code& ec)
{
    return ec.category() == beast::error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

} // namespace

// Open connections of one server, in all and by client address.
class CAdmission {
public:
    explicit CAdmission(std::size_t cap) : cap(cap) {}

    bool enter(const std::string& address)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (total >= cap)
            return false;
        std::size_t& held = perAddress[address];
        if (held >= MAX_CONNECTIONS_PER_ADDRESS)
            return false;
        ++held;
        ++total;
        return true;
    }

    void leave(const std::string& address)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = perAddress.find(address);
        if (--it->second == 0)
            perAddress.erase(it);
        if (--total == 0)
            emptied.notify_all();
    }

    void waitUntilEmpty(std::chrono::steady_clock::duration longest)
    {
        std::unique_lock<std::mutex> guard(lock);
        emptied.wait_for(guard, longest, [this] { return total == 0; });
    }

private:
    std::mutex lock;
    std::condition_variable emptied;
    std::unordered_map<std::string, std::size_t> perAddress;
    std::size_t total = 0;
    const std::size_t cap;
};

struct CHttpServer::Settings {
    net::ssl::context* tls;
    std::size_t bodyLimit;
    RequestHandler handler;
    ReplyLogger logger;
    CAdmission admission;
};

namespace {

// One connection: the TLS handshake (on the secure server), the header,
// the body, the reply and the close, all before one deadline.
template <class Stream>
class CConnection : public std::enable_shared_from_this<CConnection<Stream>> {
public:
    static constexpr bool TLS = std::is_same_v<Stream, TlsStream>;

    CConnection(Stream&& stream, const std::string& address, std::shared_ptr<CHttpServer::Settings> settings,
                Clock::time_point deadline)
        : stream(std::move(stream)), address(address), settings(std::move(settings)), deadline(deadline),
          buffer(READ_BUFFER_LIMIT), parser(MAX_HEADER_BYTES, MAX_HEADER_FIELDS, this->settings->bodyLimit)
    {
    }

    ~CConnection() { settings->admission.leave(address); }

    void run()
    {
        net::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->begin(); });
    }

private:
    beast::tcp_stream& socketLayer() { return beast::get_lowest_layer(stream); }

    void begin()
    {
        parser.request().remoteAddress = address;
        socketLayer().expires_at(deadline);
        if constexpr (TLS)
            stream.async_handshake(net::ssl::stream_base::server,
                                   [self = this->shared_from_this()](const beast::error_code& ec) {
                                       ec ? self->close() : self->readHeader();
                                   });
        else
            readHeader();
    }

    void readHeader()
    {
        http::async_read_header(stream, buffer, parser,
                                [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
                                    self->headerRead(ec);
                                });
    }

    void headerRead(const beast::error_code& ec)
    {
        if (ec)
            return refuse(ec);
        const CRequest& request = parser.request();
        if (!isKnownMethod(request.method) || (parser.version() != 10 && parser.version() != 11))
            return answer(emptyReply(400));
        if (parser.is_done())
            return handle();
        if (!parser.expectsContinue() || parser.version() != 11)
            return readBody();
        net::async_write(stream, net::buffer(CONTINUE),
                         [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
                             ec ? self->close() : self->readBody();
                         });
    }

    void readBody()
    {
        http::async_read(stream, buffer, parser,
                         [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
                             ec ? self->refuse(ec) : self->handle();
                         });
    }

    void handle()
    {
        auto self = this->shared_from_this();
        settings->handler(parser.request(), [self](const CReply& reply) {
            net::post(self->stream.get_executor(), [self, reply] { self->answer(reply); });
        });
    }

    // A request the parser stopped is answered with the reason, when it has
    // one; a client that went away or ran out of time is only closed.
    void refuse(const beast::error_code& ec)
    {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return answer(emptyReply(requestLineRead() ? 431 : 414));
        if (ec == http::error::body_limit)
            return answer(emptyReply(413));
        if (isParseError(ec))
            return answer(emptyReply(400));
        close();
    }

    bool requestLineRead() const
    {
        auto data = buffer.data();
        return beast::string_view(static_cast<const char*>(data.data()), data.size()).find("\r\n") !=
               beast::string_view::npos;
    }

    void answer(const CReply& reply)
    {
        const CRequest& request = parser.request();
        settings->logger(request, reply.status);
        replyText = replyBytes(reply, request.method == "HEAD");
        answered = true;
        net::async_write(stream, net::buffer(replyText),
                         [self = this->shared_from_this()](const beast::error_code&, std::size_t) {
                             self->close();
                         });
    }

    void close()
    {
        if (!answered)
            return socketLayer().close();
        if constexpr (TLS) {
            // The TLS close waits for the client's, within the same deadline.
            stream.async_shutdown([self = this->shared_from_this()](const beast::error_code&) {
                self->socketLayer().close();
            });
        } else {
            beast::error_code ignored;
            socketLayer().socket().shutdown(tcp::socket::shutdown_send, ignored);
            drain(DRAIN_LIMIT);
        }
    }

    // Reads what the client still sends after a refusal until it closes:
    // closed with unread bytes, the connection would be reset, and the
    // reset could destroy the reply before the client reads it.
    void drain(std::size_t left)
    {
        if (left == 0)
            return socketLayer().close();
        buffer.consume(buffer.size());
        socketLayer().async_read_some(
            buffer.prepare(std::min(left, MAX_HEADER_BYTES)),
            [self = this->shared_from_this(), left](const beast::error_code& ec, std::size_t read) {
                ec ? self->socketLayer().close() : self->drain(left - std::min(left, read));
            });
    }

    Stream stream;
    std::string address;
    std::shared_ptr<CHttpServer::Settings> settings;
    Clock::time_point deadline;
    beast::flat_buffer buffer;
    CRequestParser parser;
    std::string replyText;
    bool answered = false;
};

// A secure connection before its TLS stream: the stream's buffers (some
// 70 KiB with OpenSSL's) are made only once the client's first handshake
// record is there in full, so that a client that drips its handshake
// costs the kernel's few bytes and no more.
class CHelloWait : public std::enable_shared_from_this<CHelloWait> {
public:
    CHelloWait(tcp::socket socket, const std::string& address, std::shared_ptr<CHttpServer::Settings> settings)
        : socket(std::move(socket)), cutoff(this->socket.get_executor()), again(this->socket.get_executor()),
          address(address), settings(std::move(settings)), deadline(Clock::now() + REQUEST_TIME_LIMIT)
    {
    }

    ~CHelloWait()
    {
        if (!handedOver)
            settings->admission.leave(address);
    }

    void run()
    {
        net::dispatch(socket.get_executor(), [self = shared_from_this()] {
            // A client that sends nothing at all is cut here.
            self->cutoff.expires_at(self->deadline);
            self->cutoff.async_wait([self](const beast::error_code& ec) {
                if (!ec)
                    self->close();
            });
            self->wait();
        });
    }

private:
    // Nothing may keep the connection's place past its close: a timer left
    // waiting would hold it until the deadline.
    void close()
    {
        beast::error_code ignored;
        cutoff.cancel();
        again.cancel();
        socket.close(ignored);
    }

    void wait()
    {
        socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const beast::error_code& ec) {
            if (!ec)
                self->look();
        });
    }

    // The first record is complete (or it is no handshake record): hand over
    // to TLS.
    // Not yet: look again a little later (the socket stays readable, so
    // waiting for that again would not wait).
    void look()
    {
        if (!socket.is_open())
            return;
        int arrived = helloArrived();
        if (arrived < 0)
            return close();
        if (arrived > 0) {
            handedOver = true;
            cutoff.cancel();
            std::make_shared<CConnection<TlsStream>>(TlsStream(std::move(socket), *settings->tls), address,
                                                     settings, deadline)
                ->run();
            return;
        }
        again.expires_after(HELLO_LOOK_INTERVAL);
        again.async_wait([self = shared_from_this()](const beast::error_code& ec) {
            if (!ec)
                self->look();
        });
    }

    // 1 when the first record is all there (or is not a handshake record,
    // which TLS refuses), 0 while it is not, -1 when the client went away.
    int helloArrived()
    {
        // What a client sent before it went away is still there to peek.
        pollfd state = {socket.native_handle(), POLLRDHUP, 0};
        if (::poll(&state, 1, 0) < 0 || (state.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return -1;
        unsigned char header[RECORD_HEADER_BYTES];
        ssize_t seen = ::recv(socket.native_handle(), header, sizeof header, MSG_PEEK | MSG_DONTWAIT);
        if (seen == 0 || (seen < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return -1;
        if (seen < ssize_t(sizeof header))
            return 0;
        if (header[0] != TLS_HANDSHAKE_RECORD)
            return 1;
        int waiting = 0;
        ::ioctl(socket.native_handle(), FIONREAD, &waiting);
        return std::size_t(waiting) >= sizeof header + (std::size_t(header[3]) << 8 | header[4]) ? 1 : 0;
    }

    tcp::socket socket;
    net::steady_timer cutoff, again;
    std::string address;
    std::shared_ptr<CHttpServer::Settings> settings;
    Clock::time_point deadline;
    bool handedOver = false;
};

} // namespace

CHttpServer::CHttpServer(net::io_context& io, net::ssl::context* tls, std::size_t bodyLimit,
                         std::size_t connectionCap, RequestHandler handler, ReplyLogger logger)
    : io(io), acceptor(net::make_strand(io)), retry(acceptor.get_executor()),
      settings(new Settings{tls, bodyLimit, std::move(handler), std::move(logger), CAdmission(connectionCap)})
{
}

CHttpServer::~CHttpServer() = default;

bool CHttpServer::listen(int port, std::string& error)
{
    beast::error_code ec;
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

void CHttpServer::stop()
{
    std::promise<void> closed;
    net::post(acceptor.get_executor(), [this, &closed] {
        beast::error_code ignored;
        acceptor.close(ignored);
        retry.cancel();
        closed.set_value();
    });
    closed.get_future().wait();
    settings->admission.waitUntilEmpty(REQUEST_TIME_LIMIT + std::chrono::seconds(1));
}

void CHttpServer::accept()
{
    acceptor.async_accept(net::make_strand(io), [this](const beast::error_code& ec, tcp::socket socket) {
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
    retry.async_wait([this](const beast::error_code& ec) {
        if (!ec && acceptor.is_open())
            accept();
    });
}

// A server that is full closes a new connection at once: queued, it would
// only wait for a worker that a slow client holds.
void CHttpServer::admit(tcp::socket socket)
{
    beast::error_code ec;
    tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec)
        return;
    std::string address = remote.address().to_string();
    if (!settings->admission.enter(address))
        return;
    // A reply goes out in more than one write (after the TLS handshake's
    // tickets, or in records): none may wait for the client's delayed
    // acknowledgement of the one before.
    socket.set_option(tcp::no_delay(true), ec);
    if (settings->tls)
        std::make_shared<CHelloWait>(std::move(socket), address, settings)->run();
    else
        std::make_shared<CConnection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), address, settings,
                                                         Clock::now() + REQUEST_TIME_LIMIT)
            ->run();
}
