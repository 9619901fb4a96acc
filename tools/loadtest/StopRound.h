#pragma once
// The service stopped with SIGTERM under a slow crowd of 5,000 on both
// ports while the game's requests keep coming on new connections: how long
// it takes to exit, how long each port goes on taking new connections, and
// what becomes of the requests in flight.

#include "CrowdRounds.h"

#include <string>

// Sends the signal itself and waits for the service to exit (at most 15 s).
void stopRound(const CServiceTarget& service, const std::string& caFile);
