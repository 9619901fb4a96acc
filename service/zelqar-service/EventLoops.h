#pragma once
// The threads that run one server, each over an event loop of its own (an
// Asio io_context that one thread runs, on an epoll of its own). A
// connection stays on the loop whose accept loop took it, from its first
// step to its close: a step never waits for a lock, a queue or a wake-up
// that the other threads share, and a crowd's steps hold up only the
// connections of the loops they are on. Run on one shared loop by many
// threads, every step of a player's request queued behind every step of
// the crowd's, and the threads spent much of their time waking each other.
// Each server has loops of its own, so that the web server's requests
// never wait behind the secure server's TLS handshakes.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

class CEventLoops {
public:
    explicit CEventLoops(std::size_t count);
    ~CEventLoops();
    CEventLoops(const CEventLoops&) = delete;
    CEventLoops& operator=(const CEventLoops&) = delete;

    std::size_t size() const { return loops.size(); }
    boost::asio::io_context& operator[](std::size_t index) { return loops[index]->io; }
    // A thread each, until stop(); a loop runs on with nothing to do, as
    // a step may be posted to it from another thread at any time.
    void run();
    // Stops every loop where it is and waits for its thread; what is left
    // in a loop is never run.
    void stop();

private:
    struct Loop {
        boost::asio::io_context io{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> busy{io.get_executor()};
    };

    std::vector<std::unique_ptr<Loop>> loops;
    std::vector<std::thread> threads;
};
