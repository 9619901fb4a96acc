#pragma once
// The service's two servers with a bound on the time a connection may take
// in total, from the first moment a worker holds it (the TLS handshake
// included) to the last byte of the reply. cpp-httplib bounds each read
// and write only, so a client that sends a header line every few seconds
// could hold a worker for as long as it liked, and a few dozen such
// clients would stall a server. Each connection serves one request, and
// each server has workers enough for the clients that may arrive within
// that time, and a backlog of connections wide enough that a burst of
// them is not made to wait for the kernel's next retry.

#include <httplib.h>

#include <chrono>
#include <cstddef>

constexpr auto REQUEST_TIME_LIMIT = std::chrono::seconds(5);
constexpr std::size_t SERVER_WORKERS = 256;

class CDeadlineServer : public httplib::Server {
public:
    CDeadlineServer();
    // Serves on the bound port until stop().
    bool serve();

private:
    bool process_and_close_socket(socket_t sock) override;
};

class CDeadlineSecureServer : public httplib::SSLServer {
public:
    CDeadlineSecureServer(const char* certificateFile, const char* keyFile);
    bool serve();

private:
    bool process_and_close_socket(socket_t sock) override;
};
