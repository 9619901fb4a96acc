#pragma once
// Honest clients of the service: a probe that asks for the version and a
// challenge through libcurl on a new client each time, as the game does,
// and submitters, a thread each, that answer a challenge and post a hiscore
// with its cookie and on its resumed TLS session, as the game's client
// does, one submission after another, each request on a connection of its
// own as the service serves them (written straight over OpenSSL, which
// costs the load program less than libcurl's set-up of each connection).

#include "LoadFigures.h"

#include <string>
#include <vector>

struct CProbeFigures {
    std::vector<double> version;    // milliseconds of each answered request
    std::vector<double> challenge;
    int versionFailed = 0;
    int challengeFailed = 0;
};

// Probes from 127.0.0.1 until `end`.
CProbeFigures runProbe(int webPort, int securePort, const std::string& caFile, LoadClock::time_point end);

// One version request or challenge from 127.0.0.1 on a new client; the
// milliseconds it took, or -1 when it was not answered as the game expects.
double askVersion(int webPort, const std::string& caFile);
double askChallenge(int securePort, const std::string& caFile);

struct CSubmitSettings {
    int securePort = 0;
    std::string caFile;
    std::string suffix;  // the service's challenge secret
    int clients = 200;
    double seconds = 60;
    // Beside a crowd each submitter sends from an address of its own
    // (playerAddress), as a player does; else they share the crowd's.
    bool besideCrowd = false;
    // Between one submitter's submissions: none for a load of submitters,
    // a player's pace for a probe.
    std::chrono::milliseconds pause{0};
};

struct CAcknowledged {
    std::string name;  // of a submission answered "stored"
    LoadClock::time_point posted;
};

struct CSubmitFigures {
    std::vector<CAcknowledged> acknowledged;
    std::vector<double> submission;         // milliseconds, challenge and post
    std::vector<double> post;               // milliseconds of the post alone
    int errors = 0;                         // any other answer or failure
    int timeouts = 0;                       // no answer within 10 seconds
};

CSubmitFigures runSubmitters(const CSubmitSettings& settings);
// A few submitters on threads of this process until `end`, beside what
// else it runs.
CSubmitFigures runSubmitterThreads(const CSubmitSettings& settings, int first, int count, LoadClock::time_point end);
