// zelqar_loadtest: loads the local service on loopback addresses and prints
// one line per figure. scripts/loadtest starts the service and runs it. A
// SERVICE is three arguments: WEB_PORT SECURE_PORT PID.
//
//   zelqar_loadtest crowd SERVICE CA_FILE [SECONDS]
//       5,000 slow clients from 50 addresses, 10 endless bodies and 10
//       endless headers, while the game's version request and challenge are
//       timed from 127.0.0.1 and the service's memory is watched.
//   zelqar_loadtest hello SERVICE CA_FILE [SECONDS]
//       10,000 TLS clients from 70 addresses that send a whole ClientHello
//       and then nothing; the service's memory before, at its most and 5 s
//       after they have gone, and the game's requests timed.
//   zelqar_loadtest drip SERVICE CA_FILE [SECONDS]
//       the same with clients that finish the handshake and then send a
//       request a byte every two seconds, each byte a TLS record.
//   zelqar_loadtest full SERVICE CA_FILE [SECONDS]
//       the same with 9,000 slow web clients from 75 addresses and 5,000
//       ClientHellos then silence from 50, more than the service holds.
//   zelqar_loadtest mixed SERVICE SECOND_SERVICE CA_FILE [SECONDS]
//       5,000 slow clients on each port at the second service while the
//       first is timed (the control), then at the first; and the CPU time
//       each service took.
//   zelqar_loadtest sigterm SERVICE CA_FILE
//       5,000 slow clients on both ports and the game's requests, then
//       SIGTERM: the time to the exit, the last new connection each port
//       answered, and what became of the requests in flight.
//   zelqar_loadtest submit SECURE_PORT CA_FILE ACKNOWLEDGED_FILE [SECONDS [CLIENTS]]
//       200 honest submitters (secret from ZELQAR_CHALLENGE_SUFFIX); the
//       names of the acknowledged submissions go to the file.
//   zelqar_loadtest remove SECURE_PORT CA_FILE ACKNOWLEDGED_FILE DATABASE delete|replace [SECONDS]
//       the submitters, with the database's files deleted half-way or
//       replaced by a copy taken at the start; each name in the file says
//       whether it was posted before or after that.
//   zelqar_loadtest check DATABASE ACKNOWLEDGED_FILE
//       the table's rows, and acknowledged names missing from it.
//   zelqar_loadtest pages SERVICE CA_FILE [PAGES [BURSTS]]
//       some rows stored by 20 submitters, then bursts (10) of hiscore
//       page requests (200) sent together on a healthy disk: how many
//       came whole, and how long they took.

#include "CrowdRounds.h"
#include "PageRounds.h"
#include "StopRound.h"
#include "StoreRounds.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int HELLO_CLIENTS = 10000;
constexpr int HELLO_ADDRESSES = 70;
constexpr int FULL_WEB_CLIENTS = 9000;
constexpr int FULL_WEB_ADDRESSES = 75;
constexpr int FULL_HELLO_CLIENTS = 5000;

int usage()
{
    std::fprintf(stderr, "usage: see the head of tools/loadtest/main.cpp\n");
    return 2;
}

double argumentOr(int argc, char** argv, int index, double fallback)
{
    return argc > index ? std::atof(argv[index]) : fallback;
}

CServiceTarget serviceAt(char** argv, int index)
{
    return {std::atoi(argv[index]), std::atoi(argv[index + 1]), pid_t(std::atoi(argv[index + 2]))};
}

std::vector<CSlowGroup> memoryCrowd(const std::string& mode)
{
    if (mode == "hello")
        return {{ESlowClient::HELLO_THEN_SILENCE, HELLO_CLIENTS, HELLO_ADDRESSES}};
    if (mode == "drip")
        return {{ESlowClient::REQUEST_DRIP, HELLO_CLIENTS, HELLO_ADDRESSES}};
    return {{ESlowClient::HEADER_DRIP, FULL_WEB_CLIENTS, FULL_WEB_ADDRESSES},
            {ESlowClient::HELLO_THEN_SILENCE, FULL_HELLO_CLIENTS, CROWD_ADDRESSES}};
}

CSubmitSettings submitSettings(char** argv, double seconds)
{
    CSubmitSettings settings;
    settings.securePort = std::atoi(argv[2]);
    settings.caFile = argv[3];
    settings.suffix = std::getenv("ZELQAR_CHALLENGE_SUFFIX");
    settings.seconds = seconds;
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    curl_global_init(CURL_GLOBAL_ALL);
    // A cut connection shows as a failed write, not as the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::string mode = argv[1];
    bool suffixSet = std::getenv("ZELQAR_CHALLENGE_SUFFIX") != nullptr;
    if (mode == "crowd" && argc >= 6)
        crowdRound(serviceAt(argv, 2), argv[5], argumentOr(argc, argv, 6, 20));
    else if ((mode == "hello" || mode == "drip" || mode == "full") && argc >= 6)
        memoryRound(serviceAt(argv, 2), argv[5], memoryCrowd(mode), argumentOr(argc, argv, 6, 20));
    else if (mode == "mixed" && argc >= 9)
        mixedRound(serviceAt(argv, 2), serviceAt(argv, 5), argv[8], argumentOr(argc, argv, 9, 20));
    else if (mode == "sigterm" && argc >= 6)
        stopRound(serviceAt(argv, 2), argv[5]);
    else if (mode == "submit" && argc >= 5 && suffixSet) {
        CSubmitSettings settings = submitSettings(argv, argumentOr(argc, argv, 5, 60));
        settings.clients = int(argumentOr(argc, argv, 6, 200));
        submitRound(settings, argv[4]);
    } else if (mode == "remove" && argc >= 7 && suffixSet &&
               (std::strcmp(argv[6], "delete") == 0 || std::strcmp(argv[6], "replace") == 0))
        removeRound(submitSettings(argv, argumentOr(argc, argv, 7, 20)), argv[5], std::strcmp(argv[6], "replace") == 0,
                    argv[4]);
    else if (mode == "pages" && argc >= 6 && suffixSet) {
        CServiceTarget service = serviceAt(argv, 2);
        CSubmitSettings settings;
        settings.securePort = service.securePort;
        settings.caFile = argv[5];
        settings.suffix = std::getenv("ZELQAR_CHALLENGE_SUFFIX");
        pageBurstRound(settings, service.webPort, int(argumentOr(argc, argv, 6, 200)),
                       int(argumentOr(argc, argv, 7, 10)));
    } else if (mode == "check" && argc >= 4) {
        if (!checkRound(argv[2], argv[3])) {
            std::fprintf(stderr, "zelqar_loadtest: cannot read %s\n", argv[2]);
            return 1;
        }
    } else
        return usage();
    return 0;
}
