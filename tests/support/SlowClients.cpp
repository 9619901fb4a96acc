/*
 * Opens a crowd of connections to a local server and keeps them alive until the object goes. The
 * constructor starts all the connects, waits for them against one shared deadline, sends the
 * opening and starts the feeder thread. From then on the feeder sends pieces while the caller's
 * thread polls the sockets and notes which were heard from or closed. The mutex guards only the
 * stop flag: the socket list is complete before the feeder starts, and the sockets are closed
 * after it is joined.
 */
#include "tests/support/SlowClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace TestSupport {

using Clock = std::chrono::steady_clock;

int startConnecting(int port, const std::string& from)
{
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // The port stays 0, so the system picks a free one; only the source address is set.
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return sock;
}

bool finishConnecting(int sock, Clock::time_point deadline)
{
    pollfd entry = {sock, POLLOUT, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A failed connect also makes the socket ready, so SO_ERROR has to tell whether the connection
    // was made.
    int error = 0;
    socklen_t length = sizeof error;
    // A deadline already past is clamped to 0, a poll that does not wait; a negative time-out
    // would wait for ever.
    return ::poll(&entry, 1, int(std::max<long long>(left, 0))) == 1 &&
           ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

SlowClients::SlowClients(int port, int count, const std::string& opening, const std::string& piece,
                         const std::string& from)
    : piece(piece)
{
    std::vector<int> started;
    for (int i = 0; i < count; ++i)
        started.push_back(startConnecting(port, from));
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    for (int sock : started) {
        if (finishConnecting(sock, deadline)) {
            ::send(sock, opening.data(), opening.size(), MSG_NOSIGNAL);
            sockets.push_back(sock);
        } else {
            ::close(sock);
        }
    }
    // Sized by the connects that succeeded, which may be fewer than `count`.
    closed.assign(sockets.size(), false);
    heard.assign(sockets.size(), false);
    feeder = std::thread([this] { feed(); });
}

SlowClients::~SlowClients()
{
    {
        // Set under the mutex, so that the feeder cannot miss the wake-up between its check of the
        // flag and its sleep.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    wake.notify_all();
    feeder.join();
    for (int sock : sockets)
        ::close(sock);
}

// Whatever the server sent before its close (a refusal, a handshake) is
// read on the way to the end.
bool SlowClients::poll(std::size_t index)
{
    if (closed[index])
        return true;
    char reply[4096];
    for (;;) {
        pollfd entry = {sockets[index], POLLIN, 0};
        if (::poll(&entry, 1, 0) <= 0)
            return false;
        // An orderly close gives 0 and a reset gives -1; both count as closed.
        ssize_t got = ::recv(sockets[index], reply, sizeof reply, MSG_DONTWAIT);
        heard[index] = true;
        if (got <= 0)
            return closed[index] = true;
    }
}

int SlowClients::closedBy(Clock::time_point deadline, int wanted)
{
    return countBy(closed, deadline, wanted);
}

int SlowClients::heardBy(Clock::time_point deadline, int wanted)
{
    return countBy(heard, deadline, wanted);
}

int SlowClients::countBy(const std::vector<bool>& flags, Clock::time_point deadline, int wanted)
{
    if (wanted < 0)
        wanted = connected();
    for (;;) {
        // The sockets are looked at before the clock, so a deadline already past still gives a
        // fresh count.
        for (std::size_t i = 0; i < sockets.size(); ++i)
            poll(i);
        int count = int(std::count(flags.begin(), flags.end(), true));
        if (count >= wanted || Clock::now() >= deadline)
            return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SlowClients::isClosed(int index)
{
    return poll(std::size_t(index));
}

void SlowClients::feed()
{
    std::unique_lock<std::mutex> guard(lock);
    // The wait gives false when two seconds pass without a stop, which is the cue to send, and
    // true as soon as `done` is set. The first piece thus goes out two seconds after the start.
    while (!wake.wait_for(guard, std::chrono::seconds(2), [this] { return done; }))
        if (!piece.empty())
            for (int sock : sockets)
                ::send(sock, piece.data(), piece.size(), MSG_NOSIGNAL);
}

std::string tlsClientHello()
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // The session owns both buffers from here on and SSL_free frees them, so the bytes are copied
    // out before that.
    SSL_set_bio(ssl, in, out);
    SSL_set_tlsext_host_name(ssl, "127.0.0.1");
    // Writes the hello into `out`, finds no answer in `in` and returns with the handshake
    // unfinished, as intended; the result is therefore not looked at.
    SSL_connect(ssl);
    char* bytes = nullptr;
    long length = BIO_get_mem_data(out, &bytes);
    std::string hello(bytes, std::size_t(std::max(length, 0L)));
    SSL_free(ssl);
    SSL_CTX_free(context);
    return hello;
}

bool acceptsConnections(int port)
{
    int sock = startConnecting(port, "127.0.0.1");
    bool taken = finishConnecting(sock, Clock::now() + std::chrono::milliseconds(500));
    if (taken) {
        // A server that refuses closes at once.
        pollfd entry = {sock, POLLIN, 0};
        char byte;
        // Silence for 100 ms or a received byte counts as taken; a socket that turns readable with
        // nothing to receive has been closed.
        taken = ::poll(&entry, 1, 100) == 0 || ::recv(sock, &byte, 1, MSG_DONTWAIT) > 0;
    }
    ::close(sock);
    return taken;
}

} // namespace TestSupport
