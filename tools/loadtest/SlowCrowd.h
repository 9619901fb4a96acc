#pragma once
// Slow clients of the service from the crowd's loopback addresses, kept at
// strength: a connection the service cuts is made again, at once when the
// service held it, a second later when it was refused (a crowd that came
// straight back to a full server would spin, and load this program more
// than the service). They run on a few threads of one epoll loop each.

#include "LoadFigures.h"

#include <atomic>
#include <vector>

enum class ESlowClient {
    HEADER_DRIP,         // web: a request's first lines, then a header line every two seconds
    HANDSHAKE_DRIP,      // secure: a TLS record header, then a byte of its record every two seconds
    HELLO_THEN_SILENCE,  // secure: a whole ClientHello, then nothing
    REQUEST_DRIP,        // secure: the whole handshake, then a request a byte every two seconds,
                         // each byte its own TLS record
};

// A connection cut within this many seconds of its start was refused
// rather than held: the service's deadline is five.
constexpr double REFUSED_WITHIN_SECONDS = 1;

struct CSlowGroup {
    ESlowClient kind;
    int clients;
    int addresses;  // from 127.0.0.2 up, the clients spread evenly
};

// A connection, from its start to the service's cut.
struct CHeld {
    LoadClock::time_point opened, cut;
    double seconds() const { return std::chrono::duration<double>(cut - opened).count(); }
};

struct CSlowFigures {
    int opened = 0;      // connections made in all
    int heldAtOnce = 0;  // most open (or under way) at one time
    int handshakes = 0;  // TLS handshakes finished
    std::vector<CHeld> cuts;
};

class CSlowCrowd {
public:
    CSlowCrowd(int webPort, int securePort, std::vector<CSlowGroup> groups);
    // Keeps the crowd at strength until `end` or stop(), then closes its
    // connections; blocks.
    CSlowFigures run(LoadClock::time_point end);
    // From any thread.
    void stop() { stopping = true; }
    int openNow() const { return open; }

private:
    int webPort, securePort;
    std::vector<CSlowGroup> groups;
    std::atomic<bool> stopping{false};
    std::atomic<int> open{0}, mostOpen{0};
};
