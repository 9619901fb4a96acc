#pragma once
// Hostile clients of the service, each from a loopback address of the
// crowd: slow clients that send a header line (web) or a handshake byte
// (secure) every two seconds and are replaced when cut, and clients that
// stream endless bodies or endless header lines as fast as they can.

#include <string>

struct CCrowdFigures {
    int opened = 0;           // slow connections made in all
    int heldAtOnce = 0;       // most slow connections open at one time
    int cut = 0;              // slow connections the service closed
    double longestHeld = 0;   // seconds from connecting to the cut
    int heldOverSixSeconds = 0;
    int streamsCut = 0;       // endless streams the service stopped taking
    double longestStream = 0;
    double mostStreamed = 0;  // KiB that one stream got in before its cut
};

struct CCrowdSettings {
    int webPort = 0;
    int securePort = 0;
    std::string caFile;
    int slowClients = 5000;
    int endlessBodies = 10;
    int endlessHeaders = 10;
    double seconds = 20;
};

// Runs the crowd for the settings' time; blocks.
CCrowdFigures runHostileCrowd(const CCrowdSettings& settings);
