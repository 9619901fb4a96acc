#pragma once
// The rounds that load a service with a crowd while the game's requests are
// timed from 127.0.0.1, each printing its figures a line each.

#include "SlowCrowd.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A running service: its ports and its process.
struct CServiceTarget {
    int webPort = 0;
    int securePort = 0;
    pid_t pid = 0;
};

// The slow crowd with endless streams beside it.
void crowdRound(const CServiceTarget& service, const std::string& caFile, double seconds);

// A slow crowd of the groups, with the service's resident memory before,
// at its most and a few seconds after the crowd has gone.
void memoryRound(const CServiceTarget& service, const std::string& caFile, const std::vector<CSlowGroup>& groups,
                 double seconds);

// 5,000 slow clients on each port: first at a second service while the
// probe asks the first (the control), then at the probed one.
void mixedRound(const CServiceTarget& probed, const CServiceTarget& second, const std::string& caFile,
                double seconds);

// Figures of a slow crowd's connections, each line's name led by `what`.
void printSlowFigures(const std::string& what, const CSlowFigures& figures);
