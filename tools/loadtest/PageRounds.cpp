/*
 * Stores rows through the submitters, then times bursts of simultaneous page requests and prints
 * the outcome. A burst connects every socket first, writes all the requests, and collects the
 * replies on one thread with poll. Each request passes through `finish` exactly once, which closes
 * its socket and puts it in one of three outcomes. The figures add up over all bursts before the
 * percentiles are taken.
 */
#include "PageRounds.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string PAGE_REQUEST = "GET /games/windows/shooters/zelqar/players/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// Well past the service's own deadline for a request.
constexpr double BURST_TIMEOUT_MS = 10000;
// Rows enough for a page of the best hundred.
constexpr int SUBMITTERS = 20;
constexpr double SUBMITTING_SECONDS = 3;

struct CBurstFigures {
    std::vector<double> whole;  // milliseconds from the burst's send to each whole page
    int unavailable = 0;        // 503: the hiscores could not be read
    int failed = 0;             // any other answer, or none
};

// One page request on a connection of its own, as its reply comes.
struct CPageRequest {
    int sock = -1;
    std::string reply;
    bool done = false;
};

// `sentMs` is the time from the burst's send to this moment, and is recorded only for a whole
// page. A 200 whose text lacks the closing html tag counts as failed, so a page cut short is not
// taken for a good one.
void finish(CPageRequest& request, double sentMs, CBurstFigures& figures)
{
    request.done = true;
    ::close(request.sock);
    if (request.reply.compare(0, 15, "HTTP/1.1 200 OK") == 0 && request.reply.find("</html>") != std::string::npos)
        figures.whole.push_back(sentMs);
    else if (request.reply.compare(0, 12, "HTTP/1.1 503") == 0)
        figures.unavailable++;
    else
        figures.failed++;
}

// The connections come from as many loopback addresses as keep each
// within its share of the server.
void burst(int webPort, int pages, CBurstFigures& figures)
{
    // Sized once and never grown, so the pointers kept in `waiting` stay valid.
    std::vector<CPageRequest> requests(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; i++)
        requests[std::size_t(i)].sock = connectFrom(crowdAddress(i), webPort, true);
    // The blocking connects are done by now, so the page times leave them out.
    LoadClock::time_point sent = LoadClock::now();
    // A request that could not be sent is settled at once; its reply is empty, so it counts as
    // failed and the 0 is not used as a time.
    for (CPageRequest& request : requests)
        if (request.sock < 0 ||
            ::send(request.sock, PAGE_REQUEST.data(), PAGE_REQUEST.size(), MSG_NOSIGNAL) != ssize_t(PAGE_REQUEST.size()))
            finish(request, 0, figures);
    for (std::size_t left = requests.size(); left > 0 && millisecondsSince(sent) < BURST_TIMEOUT_MS;) {
        // Rebuilt on every pass from the requests still open; entry i of one list belongs to entry
        // i of the other.
        std::vector<pollfd> entries;
        std::vector<CPageRequest*> waiting;
        for (CPageRequest& request : requests)
            if (!request.done) {
                entries.push_back({request.sock, POLLIN, 0});
                waiting.push_back(&request);
            }
        left = waiting.size();
        // Waiting at most 100 ms brings the loop back to its deadline check even when no reply
        // moves. With nothing left, the `continue` leads to the loop's own end.
        if (left == 0 || ::poll(entries.data(), entries.size(), 100) <= 0)
            continue;
        for (std::size_t i = 0; i < entries.size(); i++) {
            // A hang-up or an error is also followed by a recv, which tells whether data, an
            // orderly close or a failure is next.
            if (!(entries[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[16384];
            // The sockets are blocking, so MSG_DONTWAIT keeps one connection from holding up all
            // the others.
            ssize_t n = ::recv(waiting[i]->sock, chunk, sizeof chunk, MSG_DONTWAIT);
            // Data only adds to the reply; a request is finished by the service's close or by a
            // real error, not by the length received.
            if (n > 0)
                waiting[i]->reply.append(chunk, std::size_t(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                finish(*waiting[i], millisecondsSince(sent), figures);
        }
    }
    // What is still open at the deadline is judged by the text it has so far, with the full 10000
    // ms as its time.
    for (CPageRequest& request : requests)
        if (!request.done)
            finish(request, BURST_TIMEOUT_MS, figures);
}

} // namespace

void pageBurstRound(const CSubmitSettings& settings, int webPort, int pages, int bursts)
{
    // A copy, so that only the client count and the duration change, and the ports, secret and
    // pacing stay the caller's.
    CSubmitSettings seeding = settings;
    seeding.clients = SUBMITTERS;
    seeding.seconds = SUBMITTING_SECONDS;
    printFigure("rows stored before the bursts", double(runSubmitters(seeding).acknowledged.size()), "");
    CBurstFigures figures;
    for (int i = 0; i < bursts; i++)
        burst(webPort, pages, figures);
    // Widened before the multiplication, so a large product cannot overflow an int.
    double asked = double(pages) * bursts;
    printFigure("pages asked for", asked, "");
    printFigure("pages answered whole", double(figures.whole.size()), "");
    printFigure("pages answered 503", figures.unavailable, "");
    printFigure("pages failed otherwise", figures.failed, "");
    printFigure("whole page p50", percentile(figures.whole, 0.5), "ms");
    printFigure("whole page p99", percentile(figures.whole, 0.99), "ms");
    // A fraction of 1 selects the last sorted sample: for 40 pages, 39 + 0.5 is cut to index 39.
    printFigure("whole page, slowest", percentile(figures.whole, 1), "ms");
}
