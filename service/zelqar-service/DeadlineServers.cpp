/*
 * Serves plain and TLS connections over non-blocking sockets, where poll does the waiting. Each
 * process_and_close_socket fixes one deadline in startConnection, does the TLS handshake if there
 * is one, then lets the library's process_request read and write through a CDeadlineStream. The
 * stream tries a transfer first and polls only when it would block. The deadline is a point in
 * time, not a duration, so every wait draws on the same allowance. Both paths end in
 * closeConnection, whether or not a request was served.
 */
#include "DeadlineServers.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for `events`; false once the deadline
// has passed.
bool waitFor(socket_t sock, short events, Clock::time_point deadline)
{
    for (;;) {
        // Worked out afresh each round, so an interrupted poll does not extend the wait. The cast
        // drops fractions: with 0.9 ms left it gives 0, which counts as passed.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry = {sock, events, 0};
        int ready = ::poll(&entry, 1, int(std::min<long long>(left, INT_MAX)));
        if (ready > 0)
            return true; // an error or a hang-up shows in the next transfer
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// What a non-blocking TLS call that did not complete waits for; 0 when it
// failed for good.
short sslWait(SSL* ssl, int result)
{
    // The direction comes from TLS, not from the caller: a read may have to wait until the socket
    // can be written, and a write until it can be read.
    switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ:
        return POLLIN;
    case SSL_ERROR_WANT_WRITE:
        return POLLOUT;
    default:
        return 0;
    }
}

short socketWait(short events)
{
    // Reads errno, so it must run straight after the failed call. An interrupted call counts as
    // one to repeat.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? events : 0;
}

void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port)
{
    char host[NI_MAXHOST], service[NI_MAXSERV];
    // The numeric flags keep this from a name lookup, which could block outside the deadline. On
    // failure ip and port stay as they were.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// The connection's reads and writes, plain or through TLS, each waiting no
// longer than the connection's deadline.
class CDeadlineStream : public httplib::Stream {
public:
    CDeadlineStream(socket_t sock, Clock::time_point deadline, SSL* ssl)
        : sock(sock), deadline(deadline), ssl(ssl)
    {
    }

    bool is_readable() const override
    {
        // Bytes that TLS has already decrypted no longer show on the socket, so poll alone could
        // wait out the deadline with data at hand.
        return (ssl && SSL_pending(ssl) > 0) || waitFor(sock, POLLIN, deadline);
    }

    bool is_writable() const override { return waitFor(sock, POLLOUT, deadline); }

    ssize_t read(char* ptr, size_t size) override
    {
        int chunk = int(std::min<size_t>(size, INT_MAX));
        return transfer([&](short& wanted) -> ssize_t {
            if (ssl)
                return tlsResult(SSL_read(ssl, ptr, chunk), wanted);
            return socketResult(::recv(sock, ptr, size_t(chunk), 0), POLLIN, wanted);
        });
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // SSL_write takes an int, so a larger size is cut to INT_MAX and the caller gets a short
        // count. The chunk stays the same across retries, as OpenSSL expects of a repeated write.
        int chunk = int(std::min<size_t>(size, INT_MAX));
        return transfer([&](short& wanted) -> ssize_t {
            if (ssl)
                return tlsResult(SSL_write(ssl, ptr, chunk), wanted);
            // Without MSG_NOSIGNAL, sending to a peer that has gone could raise SIGPIPE instead of
            // returning an error.
            return socketResult(::send(sock, ptr, size_t(chunk), MSG_NOSIGNAL), POLLOUT, wanted);
        });
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }

    socket_t socket() const override { return sock; }

private:
    // Repeats a non-blocking attempt while it only has to wait (for what
    // it sets in `wanted`) and the deadline allows.
    template <class Attempt>
    ssize_t transfer(Attempt attempt)
    {
        for (;;) {
            short wanted = 0;
            ssize_t moved = attempt(wanted);
            // Zero is a result too: recv returns it when the peer has finished sending. Through
            // TLS that end comes out as -1, since tlsResult passes on only positive counts.
            if (moved >= 0)
                return moved;
            if (!wanted || !waitFor(sock, wanted, deadline))
                return -1;
        }
    }

    ssize_t tlsResult(int result, short& wanted) const
    {
        if (result > 0)
            return result;
        wanted = sslWait(ssl, result);
        return -1;
    }

    static ssize_t socketResult(ssize_t result, short events, short& wanted)
    {
        if (result < 0)
            wanted = socketWait(events);
        return result;
    }

    socket_t sock;
    Clock::time_point deadline;
    SSL* ssl;
};

Clock::time_point startConnection(socket_t sock)
{
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    return Clock::now() + REQUEST_TIME_LIMIT;
}

void closeConnection(socket_t sock)
{
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

bool handshake(SSL* ssl, socket_t sock, Clock::time_point deadline)
{
    for (;;) {
        int result = SSL_accept(ssl);
        if (result == 1)
            return true;
        short wanted = sslWait(ssl, result);
        if (!wanted || !waitFor(sock, wanted, deadline))
            return false;
    }
}

httplib::TaskQueue* newWorkerPool()
{
    // The library owns the pool and deletes it.
    return new httplib::ThreadPool(SERVER_WORKERS);
}

// The library listens with a backlog of 5; listening again widens it.
void widenBacklog(socket_t listening)
{
    ::listen(listening, SOMAXCONN);
}

} // namespace

CDeadlineServer::CDeadlineServer()
{
    new_task_queue = newWorkerPool;
}

bool CDeadlineServer::serve()
{
    // Needs a socket that is already bound, and comes before the call below, which accepts
    // connections until the server stops.
    widenBacklog(svr_sock_);
    return listen_after_bind();
}

bool CDeadlineServer::process_and_close_socket(socket_t sock)
{
    CDeadlineStream stream(sock, startConnection(sock), nullptr);
    bool closed = false;
    // The true asks the library to close after this request, so no second one is awaited on the
    // connection.
    bool served = process_request(stream, true, closed, nullptr);
    closeConnection(sock);
    return served;
}

CDeadlineSecureServer::CDeadlineSecureServer(const char* certificateFile, const char* keyFile)
    : httplib::SSLServer(certificateFile, keyFile)
{
    new_task_queue = newWorkerPool;
}

bool CDeadlineSecureServer::serve()
{
    widenBacklog(svr_sock_);
    return listen_after_bind();
}

bool CDeadlineSecureServer::process_and_close_socket(socket_t sock)
{
    Clock::time_point deadline = startConnection(sock);
    bool served = false;
    // A null ssl, from an unusable context or a failed SSL_new, skips the serving; SSL_free
    // accepts null, and the socket is still closed.
    SSL* ssl = is_valid() ? SSL_new(ssl_context()) : nullptr;
    if (ssl && SSL_set_fd(ssl, sock) == 1 && handshake(ssl, sock, deadline)) {
        CDeadlineStream stream(sock, deadline, ssl);
        bool closed = false;
        served = process_request(stream, true, closed, [ssl](httplib::Request& request) { request.ssl = ssl; });
        SSL_shutdown(ssl);
    }
    // SSL_set_fd leaves the socket with the caller, so freeing the session does not close it.
    SSL_free(ssl);
    closeConnection(sock);
    return served;
}
