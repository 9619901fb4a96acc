#pragma once
// The rounds that load a service with a crowd while the game's requests are
// timed from 127.0.0.1, each printing its figures a line each.

#include "HonestClients.h"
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

// A crowd with a control: the crowd first at a second service while the
// probe and a few submitters ask the first, then at the probed one, so
// that both phases see the same machine's load.
struct CControlledSettings {
    std::string caFile;
    std::string suffix;  // the service's challenge secret, for the submitters
    std::vector<CSlowGroup> crowd;
    double seconds = 20;
};
void controlledRound(const CServiceTarget& probed, const CServiceTarget& second, const CControlledSettings& settings);

// Figures of a slow crowd's connections, each line's name led by `what`.
void printSlowFigures(const std::string& what, const CSlowFigures& figures);
