#include "HostileCrowd.h"
#include "LoadFigures.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

const std::string SLOW_HEADER = "GET /comms/version/4 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string SLOW_LINE = "X-Slow: 1\r\n";
// A TLS record header announcing 512 bytes of handshake that come a byte
// at a time.
const std::string SLOW_HANDSHAKE("\x16\x03\x01\x02\x00", 5);
const auto DRIP_INTERVAL = std::chrono::seconds(2);
constexpr double CUT_EXPECTED = 6;

// A non-blocking connection from `from` to 127.0.0.1:`port`, under way.
int startConnection(int port, const std::string& from, bool blocking)
{
    int sock = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in local = {}, remote = {};
    local.sin_family = remote.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    remote.sin_port = htons(uint16_t(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// The slow clients, driven by one epoll loop.
class CSlowClients {
public:
    CSlowClients(const CCrowdSettings& settings, CCrowdFigures& figures) : settings(settings), figures(figures) {}

    void run(LoadClock::time_point end)
    {
        poller = ::epoll_create1(0);
        for (int i = 0; i < settings.slowClients; i++)
            open(i);
        auto nextDrip = LoadClock::now() + DRIP_INTERVAL;
        std::vector<epoll_event> events(1024);
        while (LoadClock::now() < end) {
            int ready = ::epoll_wait(poller, events.data(), int(events.size()), 100);
            for (int e = 0; e < ready; e++)
                serve(events[std::size_t(e)]);
            if (LoadClock::now() >= nextDrip) {
                drip();
                nextDrip += DRIP_INTERVAL;
            }
        }
        for (auto& [sock, client] : clients)
            ::close(sock);
        ::close(poller);
    }

private:
    struct Client {
        int index;
        LoadClock::time_point opened;
        bool connected;
    };

    bool secure(int index) const { return index % 2 == 1; }

    void open(int index)
    {
        int sock = startConnection(secure(index) ? settings.securePort : settings.webPort,
                                   crowdAddress(index / 2), false);
        if (sock < 0)
            return;
        clients[sock] = {index, LoadClock::now(), false};
        epoll_event event = {};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        event.data.fd = sock;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, sock, &event);
        figures.opened++;
        figures.heldAtOnce = std::max(figures.heldAtOnce, int(clients.size()));
    }

    void serve(const epoll_event& event)
    {
        int sock = event.data.fd;
        Client& client = clients[sock];
        if (!client.connected && (event.events & EPOLLOUT) && !(event.events & (EPOLLERR | EPOLLHUP))) {
            client.connected = true;
            const std::string& opening = secure(client.index) ? SLOW_HANDSHAKE : SLOW_HEADER;
            ::send(sock, opening.data(), opening.size(), MSG_NOSIGNAL);
            epoll_event reading = {};
            reading.events = EPOLLIN | EPOLLRDHUP;
            reading.data.fd = sock;
            ::epoll_ctl(poller, EPOLL_CTL_MOD, sock, &reading);
        }
        if (!(event.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
            return;
        char reply[4096];
        ssize_t got;
        while ((got = ::recv(sock, reply, sizeof reply, MSG_DONTWAIT)) > 0) {
        }
        if (got < 0 && errno == EAGAIN && !(event.events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)))
            return;
        cut(sock);
    }

    void cut(int sock)
    {
        Client client = clients[sock];
        clients.erase(sock);
        ::close(sock);
        double held = secondsSince(client.opened);
        figures.cut++;
        figures.longestHeld = std::max(figures.longestHeld, held);
        figures.heldOverSixSeconds += held > CUT_EXPECTED;
        open(client.index);
    }

    void drip()
    {
        for (auto& [sock, client] : clients) {
            if (!client.connected)
                continue;
            const char* piece = secure(client.index) ? "\0" : SLOW_LINE.c_str();
            ::send(sock, piece, secure(client.index) ? 1 : SLOW_LINE.size(), MSG_NOSIGNAL);
        }
    }

    const CCrowdSettings& settings;
    CCrowdFigures& figures;
    int poller = -1;
    std::unordered_map<int, Client> clients;
};

// One endless stream after another from one address until `end`.
class CEndlessStream {
public:
    CEndlessStream(bool secure, bool body, int index, const CCrowdSettings& settings)
        : secure(secure), body(body), from(crowdAddress(index)), settings(settings)
    {
    }

    void run(LoadClock::time_point end, CCrowdFigures& figures, std::mutex& lock)
    {
        while (LoadClock::now() < end) {
            LoadClock::time_point start = LoadClock::now();
            double streamed = streamOnce(end);
            if (LoadClock::now() >= end)
                return; // the load ended, not the service
            std::lock_guard<std::mutex> guard(lock);
            figures.streamsCut++;
            figures.longestStream = std::max(figures.longestStream, secondsSince(start));
            figures.mostStreamed = std::max(figures.mostStreamed, streamed / 1024);
        }
    }

private:
    // Bytes sent on one connection before the service stopped taking them
    // (closed it, or read nothing for a second).
    double streamOnce(LoadClock::time_point end)
    {
        int sock = startConnection(secure ? settings.securePort : settings.webPort, from, true);
        if (sock < 0)
            return 0;
        timeval limit = {1, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        SSL_CTX* context = nullptr;
        SSL* ssl = nullptr;
        if (secure) {
            context = SSL_CTX_new(TLS_client_method());
            SSL_CTX_load_verify_locations(context, settings.caFile.c_str(), nullptr);
            ssl = SSL_new(context);
            SSL_set_fd(ssl, sock);
            SSL_connect(ssl);
        }
        std::string head = body ? "POST /comms/ghs/4 HTTP/1.1\r\nContent-Length: 100000000000\r\n\r\n"
                                : "GET /comms/version/4 HTTP/1.1\r\n";
        std::string piece = body ? std::string(65536, 'a') : "X-Endless: " + std::string(1000, 'a') + "\r\n";
        double streamed = 0;
        bool taken = send(sock, ssl, head);
        while (taken && LoadClock::now() < end) {
            taken = send(sock, ssl, piece);
            streamed += taken ? double(piece.size()) : 0;
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
        ::close(sock);
        return streamed;
    }

    static bool send(int sock, SSL* ssl, const std::string& bytes)
    {
        if (ssl)
            return SSL_write(ssl, bytes.data(), int(bytes.size())) == int(bytes.size());
        return ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    bool secure, body;
    std::string from;
    const CCrowdSettings& settings;
};

} // namespace

CCrowdFigures runHostileCrowd(const CCrowdSettings& settings)
{
    CCrowdFigures figures;
    std::mutex lock;
    LoadClock::time_point end = LoadClock::now() + std::chrono::duration_cast<LoadClock::duration>(
                                                       std::chrono::duration<double>(settings.seconds));
    std::vector<std::thread> streams;
    auto startStreams = [&](int count, bool body) {
        for (int i = 0; i < count; i++)
            streams.emplace_back([&, i, body] {
                CEndlessStream(i % 2 == 1, body, i, settings).run(end, figures, lock);
            });
    };
    startStreams(settings.endlessBodies, true);
    startStreams(settings.endlessHeaders, false);
    CCrowdFigures slow;
    CSlowClients(settings, slow).run(end);
    for (std::thread& stream : streams)
        stream.join();
    slow.streamsCut = figures.streamsCut;
    slow.longestStream = figures.longestStream;
    slow.mostStreamed = figures.mostStreamed;
    return slow;
}
