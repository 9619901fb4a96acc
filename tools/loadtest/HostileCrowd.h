#pragma once
// The slow crowd of the first round with clients beside it that stream
// endless bodies or endless header lines as fast as they can, from the
// crowd's loopback addresses.

#include "SlowCrowd.h"

#include <string>

struct CCrowdFigures {
    CSlowFigures slow;
    int streamsCut = 0;       // endless streams the service stopped taking
    double longestStream = 0;
    double mostStreamed = 0;  // KiB that one stream got in before its cut
};

struct CCrowdSettings {
    int webPort = 0;
    int securePort = 0;
    std::string caFile;
    int slowClients = 5000;   // half on each port, dripping header lines or a handshake
    int endlessBodies = 10;
    int endlessHeaders = 10;
    double seconds = 20;
};

// Runs the crowd for the settings' time; blocks.
CCrowdFigures runHostileCrowd(const CCrowdSettings& settings);
