/*
 * Loads the service with streams that never complete a request while a slow crowd drips beside
 * them. Each stream has a thread that connects, sends until the service stops taking bytes or time
 * runs out, then starts again. The slow crowd runs on the calling thread against the same end.
 * Streams share one set of figures under a mutex, and the slow crowd's result is added once they
 * are joined.
 */
#include "HostileCrowd.h"

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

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
            // Returning here keeps a stream that was stopped by the clock out of the cuts and the
            // maxima.
            if (LoadClock::now() >= end)
                return; // the load ended, not the service
            // Taken only after the stream is over, so threads never wait for each other while
            // sending.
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
        int sock = connectFrom(from, secure ? settings.securePort : settings.webPort, true);
        if (sock < 0)
            return 0;
        // A send that can make no progress for a second fails or comes back short, which `send`
        // reports as the end of the stream.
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
        // Neither request can complete: the body announces 100 GB, and the header variant never
        // sends the blank line that ends a head.
        std::string head = body ? "POST /comms/ghs/4 HTTP/1.1\r\nContent-Length: 100000000000\r\n\r\n"
                                : "GET /comms/version/4 HTTP/1.1\r\n";
        std::string piece = body ? std::string(65536, 'a') : "X-Endless: " + std::string(1000, 'a') + "\r\n";
        double streamed = 0;
        bool taken = send(sock, ssl, head);
        while (taken && LoadClock::now() < end) {
            taken = send(sock, ssl, piece);
            // Counts whole pieces only, 65536 bytes for a body and 1013 for a header line; the
            // head and a piece cut short are left out.
            streamed += taken ? double(piece.size()) : 0;
        }
        // Both calls accept null, so a plain connection needs no case of its own.
        SSL_free(ssl);
        SSL_CTX_free(context);
        ::close(sock);
        return streamed;
    }

    // True only when all the bytes were taken. MSG_NOSIGNAL makes a plain send to a closed
    // connection return an error instead of raising SIGPIPE.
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
    LoadClock::time_point end = secondsFromNow(settings.seconds);
    std::vector<std::thread> streams;
    // The threads refer to `figures`, `lock`, `end` and `settings` in this frame, so they must be
    // joined before it returns; `i` and `body` are copied because they change or vanish sooner.
    auto startStreams = [&](int count, bool body) {
        for (int i = 0; i < count; i++)
            streams.emplace_back([&, i, body] {
                // Odd indexes go to the TLS port, even ones to the plain port: of 10 streams, 5
                // each.
                CEndlessStream(i % 2 == 1, body, i, settings).run(end, figures, lock);
            });
    };
    startStreams(settings.endlessBodies, true);
    startStreams(settings.endlessHeaders, false);
    // Blocks until `end`. The default of 5000 clients makes 2500 that drip headers and 2500 that
    // drip a handshake.
    CSlowFigures slow = CSlowCrowd(settings.webPort, settings.securePort,
                                   {{ESlowClient::HEADER_DRIP, settings.slowClients / 2, CROWD_ADDRESSES},
                                    {ESlowClient::HANDSHAKE_DRIP, settings.slowClients / 2, CROWD_ADDRESSES}})
                            .run(end);
    for (std::thread& stream : streams)
        stream.join();
    figures.slow = std::move(slow);
    return figures;
}
