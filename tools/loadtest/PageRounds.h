#pragma once
// The round of page bursts: many browsers asking for the hiscore page at
// the same moment, as a link shared in a chat brings them, on a healthy
// disk. Every page should come whole, well within its deadline.

#include "HonestClients.h"

// Stores some rows through `settings`'s submitters, then sends `bursts`
// bursts of `pages` page requests to the web port, each burst's requests
// written together once all its connections are made.
void pageBurstRound(const CSubmitSettings& settings, int webPort, int pages, int bursts);
