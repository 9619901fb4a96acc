#include "StopRound.h"
#include "HonestClients.h"

#include <algorithm>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

// The crowd has gathered and been cut and come back once before the signal.
constexpr double SIGNAL_AFTER = 7;
constexpr double LONGEST_STOP = 15;
const auto EXIT_LOOK_INTERVAL = std::chrono::milliseconds(5);
// Several requests at once on each port, a new client each, so that some
// are always in flight and a port's last answer is seen within a few
// milliseconds.
constexpr int ASKERS_PER_PORT = 4;
const auto ASK_INTERVAL = std::chrono::milliseconds(10);

const std::vector<CSlowGroup> STOP_CROWD = {{ESlowClient::HEADER_DRIP, 2500, CROWD_ADDRESSES},
                                            {ESlowClient::HANDSHAKE_DRIP, 2500, CROWD_ADDRESSES}};

struct CAsked {
    LoadClock::time_point start, end;
    bool answered;
};

// The game's requests on one port, from a few threads, until `asking` ends.
class CAskers {
public:
    CAskers(double (*ask)(int, const std::string&), int port, const std::string& caFile,
            const std::atomic<bool>& asking)
    {
        for (int a = 0; a < ASKERS_PER_PORT; a++)
            threads.emplace_back([this, ask, port, &caFile, &asking] {
                while (asking) {
                    LoadClock::time_point start = LoadClock::now();
                    bool answered = ask(port, caFile) >= 0;
                    record({start, LoadClock::now(), answered});
                    std::this_thread::sleep_for(ASK_INTERVAL);
                }
            });
    }

    std::vector<CAsked> join()
    {
        for (std::thread& thread : threads)
            thread.join();
        return asked;
    }

private:
    void record(const CAsked& one)
    {
        std::lock_guard<std::mutex> guard(lock);
        asked.push_back(one);
    }

    std::vector<std::thread> threads;
    std::mutex lock;
    std::vector<CAsked> asked;
};

double secondsBetween(LoadClock::time_point from, LoadClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void printPort(const std::string& port, const std::vector<CAsked>& asked, LoadClock::time_point signal)
{
    int answeredAfter = 0;
    double last = 0;
    for (const CAsked& one : asked)
        if (one.answered && one.start > signal) {
            answeredAfter++;
            last = std::max(last, secondsBetween(signal, one.start));
        }
    printFigure(port + " port: new connections answered after the signal", answeredAfter, "");
    printFigure(port + " port: last new connection answered, after the signal", last * 1000, "ms");
}

} // namespace

void stopRound(const CServiceTarget& service, const std::string& caFile)
{
    std::atomic<bool> asking{true};
    CSlowCrowd crowd(service.webPort, service.securePort, STOP_CROWD);
    CSlowFigures figures;
    std::thread crowding([&] { figures = crowd.run(secondsFromNow(SIGNAL_AFTER + LONGEST_STOP)); });
    CAskers web(askVersion, service.webPort, caFile, asking);
    CAskers secure(askChallenge, service.securePort, caFile, asking);
    std::this_thread::sleep_for(std::chrono::duration<double>(SIGNAL_AFTER));

    int openAtSignal = crowd.openNow();
    LoadClock::time_point signal = LoadClock::now();
    ::kill(service.pid, SIGTERM);
    while (!hasExited(service.pid) && secondsSince(signal) < LONGEST_STOP)
        std::this_thread::sleep_for(EXIT_LOOK_INTERVAL);
    double stopped = secondsSince(signal);
    asking = false;
    crowd.stop();
    crowding.join();
    std::vector<CAsked> versions = web.join(), challenges = secure.join();

    double lastCut = 0;
    for (const CHeld& held : figures.cuts)
        if (held.opened < signal)
            lastCut = std::max(lastCut, secondsBetween(signal, held.cut));
    int inFlight = 0, inFlightAnswered = 0;
    double lastInFlight = 0;
    for (const auto* asked : {&versions, &challenges})
        for (const CAsked& one : *asked)
            if (one.start < signal && one.end > signal) {
                inFlight++;
                inFlightAnswered += one.answered;
                if (one.answered)
                    lastInFlight = std::max(lastInFlight, secondsBetween(signal, one.end));
            }
    printFigure("slow connections open at the signal", openAtSignal, "");
    printFigure("time from SIGTERM to the exit", stopped, "s");
    printFigure("last slow connection from before the signal cut, after it", lastCut, "s");
    printPort("web", versions, signal);
    printPort("secure", challenges, signal);
    printFigure("requests in flight at the signal", inFlight, "");
    printFigure("requests in flight at the signal, answered", inFlightAnswered, "");
    printFigure("last request in flight at the signal answered, after it", lastInFlight * 1000, "ms");
}
