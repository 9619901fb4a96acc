// zelqar_loadtest: loads the local service on loopback addresses and prints
// one line per figure. scripts/loadtest starts the service and runs it.
//
//   zelqar_loadtest crowd WEB_PORT SECURE_PORT CA_FILE SERVICE_PID [SECONDS]
//       5,000 slow clients from 50 addresses, 10 endless bodies and 10
//       endless headers, while the game's version request and challenge are
//       timed from 127.0.0.1 and the service's memory is watched.
//   zelqar_loadtest submit SECURE_PORT CA_FILE ACKNOWLEDGED_FILE [SECONDS [CLIENTS]]
//       200 honest submitters (secret from ZELQAR_CHALLENGE_SUFFIX); the
//       names of the acknowledged submissions go to the file.
//   zelqar_loadtest check DATABASE ACKNOWLEDGED_FILE
//       the table's rows, and acknowledged names missing from it.

#include "HonestClients.h"
#include "HostileCrowd.h"
#include "LoadFigures.h"

#include <curl/curl.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unordered_set>

namespace {

const auto MEMORY_SAMPLE_INTERVAL = std::chrono::milliseconds(100);

int usage()
{
    std::fprintf(stderr, "usage: see the head of tools/loadtest/main.cpp\n");
    return 2;
}

double argumentOr(int argc, char** argv, int index, double fallback)
{
    return argc > index ? std::atof(argv[index]) : fallback;
}

int crowd(int argc, char** argv)
{
    if (argc < 6)
        return usage();
    CCrowdSettings settings;
    settings.webPort = std::atoi(argv[2]);
    settings.securePort = std::atoi(argv[3]);
    settings.caFile = argv[4];
    pid_t service = pid_t(std::atoi(argv[5]));
    settings.seconds = argumentOr(argc, argv, 6, 20);

    std::atomic<bool> loading{true};
    double peakMiB = 0;
    std::thread memory([&] {
        while (loading) {
            peakMiB = std::max(peakMiB, residentMiB(service));
            std::this_thread::sleep_for(MEMORY_SAMPLE_INTERVAL);
        }
    });
    CProbeFigures probe;
    std::thread prober([&] {
        // The crowd gathers for a few seconds before the probe times it.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        probe = runProbe(settings.webPort, settings.securePort, settings.caFile,
                         LoadClock::now() + std::chrono::duration_cast<LoadClock::duration>(
                                                std::chrono::duration<double>(settings.seconds - 4)));
    });
    CCrowdFigures figures = runHostileCrowd(settings);
    prober.join();
    loading = false;
    memory.join();

    printFigure("slow connections made", figures.opened, "");
    printFigure("slow connections open at once, most", figures.heldAtOnce, "");
    printFigure("slow connections cut", figures.cut, "");
    printFigure("longest a slow connection was held", figures.longestHeld, "s");
    printFigure("slow connections held over 6 s", figures.heldOverSixSeconds, "");
    printFigure("endless streams stopped", figures.streamsCut, "");
    printFigure("longest an endless stream was taken", figures.longestStream, "s");
    printFigure("most one endless stream got in", figures.mostStreamed, "KiB");
    printFigure("version requests answered", double(probe.version.size()), "");
    printFigure("version request p99", percentile(probe.version, 0.99), "ms");
    printFigure("challenges answered", double(probe.challenge.size()), "");
    printFigure("challenge p99", percentile(probe.challenge, 0.99), "ms");
    printFigure("probe requests failed", probe.failed, "");
    printFigure("service resident memory, most", peakMiB, "MiB");
    return 0;
}

int submit(int argc, char** argv)
{
    if (argc < 5 || !std::getenv("ZELQAR_CHALLENGE_SUFFIX"))
        return usage();
    CSubmitSettings settings;
    settings.securePort = std::atoi(argv[2]);
    settings.caFile = argv[3];
    settings.suffix = std::getenv("ZELQAR_CHALLENGE_SUFFIX");
    settings.seconds = argumentOr(argc, argv, 5, 60);
    settings.clients = int(argumentOr(argc, argv, 6, 200));
    CSubmitFigures figures = runSubmitters(settings);
    std::ofstream names(argv[4]);
    for (const std::string& name : figures.acknowledged)
        names << name << '\n';

    printFigure("submissions acknowledged", double(figures.acknowledged.size()), "");
    printFigure("acknowledged per second", double(figures.acknowledged.size()) / settings.seconds, "");
    printFigure("submission errors", figures.errors, "");
    printFigure("submission time-outs", figures.timeouts, "");
    printFigure("submission p99 (challenge and post)", percentile(figures.submission, 0.99), "ms");
    printFigure("post p99", percentile(figures.post, 0.99), "ms");
    printFigure("post p50", percentile(figures.post, 0.5), "ms");
    return 0;
}

int check(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return usage();
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM hiscores", -1, &rows, nullptr);
    sqlite3_step(rows);
    printFigure("rows in the table", double(sqlite3_column_int64(rows, 0)), "");
    sqlite3_finalize(rows);

    std::unordered_set<std::string> stored;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM hiscores", -1, &names, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW)
        stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    sqlite3_close(db);
    std::ifstream acknowledgedNames(argv[3]);
    int acknowledged = 0, missing = 0;
    for (std::string name; std::getline(acknowledgedNames, name); acknowledged++)
        missing += stored.count(name) == 0;
    printFigure("acknowledged submissions checked", acknowledged, "");
    printFigure("acknowledged submissions missing", missing, "");
    return 0;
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
    if (mode == "crowd")
        return crowd(argc, argv);
    if (mode == "submit")
        return submit(argc, argv);
    if (mode == "check")
        return check(argc, argv);
    return usage();
}
