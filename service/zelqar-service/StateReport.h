#pragma once
// A fault that the service meets again and again (a full server cutting
// connections to make room, TLS handshakes failing, a full disk) is told
// to the operator as a state: one line when it begins and one when it
// ends, with how many times it happened, never a line each time. A state
// ends when its owner sees it end (the disk took a commit) or, for a fault
// that is only seen when it happens, once it has not happened for an
// interval. Two lines of one state are at least that interval apart, so a
// state that comes and goes costs the log a line or two an interval,
// however fast it flaps; an occurrence is never left unsaid, only said
// later, with the others of its interval.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

class CStateReport {
public:
    using Clock = std::chrono::steady_clock;
    using Log = std::function<void(const std::string& line)>;
    enum class Ends {
        whenQuiet,      // an interval without an occurrence
        whenRecovered,  // recovered()
    };
    static constexpr auto INTERVAL = std::chrono::seconds(10);

    // An end line is `endLine`, how long the state lasted and
    // "<counted>: N"; a begin line held back by the interval tells the
    // count so far as well.
    CStateReport(Log log, Ends ending, std::string beginLine, std::string endLine, std::string counted,
                 Clock::duration interval = INTERVAL);
    // From any thread, as is everything here.
    void occurred(Clock::time_point now = Clock::now());
    void recovered(Clock::time_point now = Clock::now());
    // Says what has come due since the last call: to be called every second
    // or so, as a quiet state ends, or a line held back by the interval is
    // due, without anything happening.
    void look(Clock::time_point now = Clock::now());
    // For a stop: says the end of a state that has ended, due or not. A
    // state that ends when recovered and has not is said to go on still
    // at the stop: its begin line, how long it has lasted and its count.
    void finish(Clock::time_point now = Clock::now());

private:
    void stop(Clock::time_point now);
    void sayDue(Clock::time_point now);
    void say(bool beginning, Clock::time_point now);
    // " after N s; <counted>: <count>"
    std::string tally(Clock::duration lasted) const;

    std::mutex lock;
    const Log log;
    const Ends ending;
    const std::string beginLine, endLine, counted;
    const Clock::duration interval;
    bool on = false;        // the fault is there, as far as is known
    bool begun = false;     // its begin line is said, its end line not yet
    bool anySaid = false;
    std::size_t count = 0;  // since the last end line
    // The first and last occurrence since the last end line, when the fault
    // was last there, and when the last line was said.
    Clock::time_point first, last, endedAt, lastSaid;
};
