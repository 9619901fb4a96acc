// zelqar-service: the game's online service on 127.0.0.1, for local play
// and for the tests.
//
//   zelqar-service --data-dir DIR --cert FILE --key FILE
//                  [--http-port N] [--https-port N] [--ready-file FILE]
//                  [--log-file FILE] [--sessions N]
//
// The shared challenge secret comes from ZELQAR_CHALLENGE_SUFFIX (never
// from the command line, which other users can read). A port of 0 (the
// default) takes any free port; the ready file then tells which. SIGTERM
// or SIGINT stops it cleanly (status 0), or, when the hiscore database did
// not close in time, without it (EXIT_DATABASE_LEFT). --sessions sets how
// many sessions the secure server keeps (10,000 by default), so that a test
// fills the table with a flood of a few hundred.

#include "Service.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int usage(const char* message)
{
    std::fprintf(stderr, "zelqar-service: %s\n", message);
    return 2;
}

std::string programFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? std::size_t(n) : 0);
    return text.substr(0, text.find_last_of('/') + 1);
}

bool isValidSuffix(const char* text)
{
    if (!text || std::strlen(text) != 14)
        return false;
    for (const char* c = text; *c; c++)
        if (*c < 32 || *c > 126)
            return false;
    return true;
}

bool parsePort(const char* text, int& port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535)
        return false;
    port = int(value);
    return true;
}

bool parseCount(const char* text, std::size_t& count)
{
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (!*text || *end || *text == '-' || value == 0)
        return false;
    count = std::size_t(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CServiceOptions options;
    options.levelFile = programFolder() + "level-sequences.txt";
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        if (i + 1 >= argc)
            return usage(("no value for " + name).c_str());
        const char* value = argv[++i];
        if (name == "--data-dir")
            options.dataDir = value;
        else if (name == "--cert")
            options.certificateFile = value;
        else if (name == "--key")
            options.keyFile = value;
        else if (name == "--ready-file")
            options.readyFile = value;
        else if (name == "--log-file") {
            // One line per request goes to standard output; here, to a file.
            if (!std::freopen(value, "a", stdout))
                return usage(("cannot write " + std::string(value)).c_str());
        } else if (name == "--http-port") {
            if (!parsePort(value, options.httpPort))
                return usage("bad --http-port");
        } else if (name == "--https-port") {
            if (!parsePort(value, options.httpsPort))
                return usage("bad --https-port");
        } else if (name == "--sessions") {
            if (!parseCount(value, options.sessions))
                return usage("bad --sessions");
        } else {
            return usage(("unknown option " + name).c_str());
        }
    }
    if (options.dataDir.empty() || options.certificateFile.empty() || options.keyFile.empty())
        return usage("--data-dir, --cert and --key are needed");
    const char* suffix = std::getenv("ZELQAR_CHALLENGE_SUFFIX");
    if (!isValidSuffix(suffix))
        return usage("ZELQAR_CHALLENGE_SUFFIX must hold exactly 14 printable characters");
    options.challengeSuffix = suffix;

    // The stop signals are taken by sigwait below, never by a server thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    CService service(options);
    std::string error;
    if (!service.start(error) || !service.announceReady(error)) {
        std::fprintf(stderr, "zelqar-service: %s\n", error.c_str());
        return 1;
    }
    service.run();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    bool closed = service.stop();
    // A database left to a stalled disk is still in use by its threads:
    // nothing may be torn down under them.
    if (!closed)
        std::_Exit(EXIT_DATABASE_LEFT);
    return 0;
}
