#pragma once
// Hostile clients of a server on 127.0.0.1, for the online tests: crowds
// that connect from a loopback address of their own and never finish a
// request, and the bytes of a real TLS ClientHello for clients that begin
// a handshake and go silent.

#include <chrono>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// Connections that send an opening, then one more small piece every two
// seconds for as long as they live (none, when `piece` is empty): never
// too slow for a read, never done.
class SlowClients {
public:
    using Clock = std::chrono::steady_clock;

    // They all come at once, as a crowd does, from `from`.
    SlowClients(int port, int count, const std::string& opening, const std::string& piece,
                const std::string& from = "127.0.0.2");
    ~SlowClients();
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

    int connected() const { return int(sockets.size()); }
    // How many of them the server has closed by `deadline`, looked for no
    // longer once `wanted` are (all of them when it is -1).
    int closedBy(Clock::time_point deadline, int wanted = -1);
    // Whether the `index`th of them (in the order they connected) is closed.
    bool isClosed(int index);
    // How many of them the server has sent something (or closed) by
    // `deadline`: a TLS hello it has answered, say.
    int heardBy(Clock::time_point deadline, int wanted = -1);

private:
    void feed();
    bool poll(std::size_t index);
    int countBy(const std::vector<bool>& flags, Clock::time_point deadline, int wanted);

    std::string piece;
    std::vector<int> sockets;
    std::vector<bool> closed, heard;
    std::thread feeder;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
};

// A non-blocking connection from the loopback address `from` to
// 127.0.0.1:`port`, under way; then whether it is made by `deadline`.
int startConnecting(int port, const std::string& from);
bool finishConnecting(int sock, std::chrono::steady_clock::time_point deadline);

// A ClientHello for 127.0.0.1 as OpenSSL's client sends it: a server that
// gets it makes its TLS session and answers.
std::string tlsClientHello();

// Whether a new connection to 127.0.0.1:`port` is taken (connected and not
// closed at once) within a moment.
bool acceptsConnections(int port);

} // namespace TestSupport
