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
    int failed = 0;
};

// Probes from 127.0.0.1 until `end`.
CProbeFigures runProbe(int webPort, int securePort, const std::string& caFile, LoadClock::time_point end);

struct CSubmitSettings {
    int securePort = 0;
    std::string caFile;
    std::string suffix;  // the service's challenge secret
    int clients = 200;
    double seconds = 60;
};

struct CSubmitFigures {
    std::vector<std::string> acknowledged;  // names whose submission was answered "stored"
    std::vector<double> submission;         // milliseconds, challenge and post
    std::vector<double> post;               // milliseconds of the post alone
    int errors = 0;                         // any other answer or failure
    int timeouts = 0;                       // no answer within 10 seconds
};

CSubmitFigures runSubmitters(const CSubmitSettings& settings);
