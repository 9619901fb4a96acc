#pragma once
// The service's log: a line per reply and the operator's lines, written
// to a descriptor (standard output, or the log file) by a thread of its
// own. A log on a pipe that nobody reads (blocking or not), or on a stalled
// disk, stops that thread and nothing else: the servers hand their lines
// over without ever waiting, into a queue of bounded size; past it, lines
// are dropped and counted, as are the lines that a failed write loses (a
// full disk), and the count is written as soon as the log takes lines
// again. No line is torn: one that a write cut short is finished first.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CServiceLog {
public:
    // Writes to `descriptor`, which stays open as long as the process does;
    // holds at most `waitingBytes` of lines that wait for it.
    CServiceLog(int descriptor, std::size_t waitingBytes);
    // Writes what waits, waiting no longer than LOG_CLOSE_TIME for a log
    // that does not take it: its thread is then left to the end of the
    // process, which does not wait for it (nor does stdio, which the log
    // never uses).
    ~CServiceLog();
    CServiceLog(const CServiceLog&) = delete;
    CServiceLog& operator=(const CServiceLog&) = delete;

    // From any thread; never waits for the writer.
    void write(std::string line);
    // Waits at most `longest` for every line given so far to be written.
    void drain(std::chrono::steady_clock::duration longest);

private:
    // What the writer thread shares with the log, kept alive by the thread
    // when the log lets it go.
    struct Queue {
        std::mutex lock;
        std::condition_variable changed;
        std::string lines;
        std::size_t dropped = 0;
        bool writing = false, closing = false, ended = false;
    };

    static void writeLoop(int descriptor, std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> queue;
    const std::size_t waitingBytes;
    std::thread writer;
};
