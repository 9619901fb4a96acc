/*
 * Each round holds a crowd on a service from the calling thread while a second thread times
 * ordinary requests, and prints once both are done. The controlled round does this twice, with a
 * further thread of submitters, and sets the two phases against each other. The threads write
 * their figures into locals of the round through references, so nothing may be read from them
 * before the join. Memory, descriptors and CPU time are read from the service's process by its
 * pid, not asked of the service.
 */
#include "CrowdRounds.h"
#include "HostileCrowd.h"

#include <algorithm>
#include <thread>

namespace {

// The crowd gathers for a few seconds before the probe times it, and the
// probe ends a second before the crowd.
const auto GATHERING = std::chrono::seconds(3);
const auto PROBE_END_EARLY = std::chrono::seconds(1);
// A crowd's connections are cut at the service's deadline, 5 s; longer is
// a fault.
constexpr double EXPECTED_HOLD = 6;
// How long after the crowd has gone its memory should be back.
constexpr int AFTER_SECONDS = 5;

// Submitters beside the probe in a round with a control, each from an
// address of its own, at about the probe's pace.
constexpr int CONTROLLED_SUBMITTERS = 2;
const auto SUBMITTER_PAUSE = std::chrono::milliseconds(50);

// Sleeps before it probes, so it needs a thread of its own beside the crowd. Of a 20 s round it
// probes from second 3 to second 19, 16 s in all; in a round of 4 s or less the end handed to
// runProbe has already come when the probe starts.
CProbeFigures probeUntil(const CServiceTarget& service, const std::string& caFile, LoadClock::time_point end)
{
    std::this_thread::sleep_for(GATHERING);
    return runProbe(service.webPort, service.securePort, caFile, end - PROBE_END_EARLY);
}

// Failures are counted apart from the timed samples, so each p99 covers answered requests only and
// has to be read together with the failed count above it.
void printProbe(const std::string& what, const CProbeFigures& probe)
{
    printFigure(what + "version requests answered", double(probe.version.size()), "");
    printFigure(what + "version requests failed", probe.versionFailed, "");
    printFigure(what + "version request p99", percentile(probe.version, 0.99), "ms");
    printFigure(what + "challenges answered", double(probe.challenge.size()), "");
    printFigure(what + "challenges failed", probe.challengeFailed, "");
    printFigure(what + "challenge p99", percentile(probe.challenge, 0.99), "ms");
}

// What one phase measured. The prober, the submitting thread and the calling thread each fill a
// different member, which is why they need no lock.
struct CControlledPhase {
    CProbeFigures probe;
    CSubmitFigures submitters;
    CSlowFigures crowd;
    double probedCpu = 0, crowdedCpu = 0;  // seconds
};

// The probe and the submitters ask `probed` while the crowd is at
// `crowded`, the same service or the control's second.
CControlledPhase controlledPhase(const CServiceTarget& probed, const CServiceTarget& crowded,
                                 const CControlledSettings& settings)
{
    // Read before the threads start and again after the joins, so the CPU figures take in the
    // gathering and the last second too, not just the stretch that is probed.
    double probedStart = cpuSeconds(probed.pid), crowdedStart = cpuSeconds(crowded.pid);
    // One end shared by the crowd, the probe and the submitters, so that their stretches line up.
    LoadClock::time_point end = secondsFromNow(settings.seconds);
    CControlledPhase phase;
    std::thread prober([&] { phase.probe = probeUntil(probed, settings.caFile, end); });
    std::thread submitting([&] {
        CSubmitSettings submitters;
        submitters.securePort = probed.securePort;
        submitters.caFile = settings.caFile;
        submitters.suffix = settings.suffix;
        submitters.besideCrowd = true;
        submitters.pause = SUBMITTER_PAUSE;
        // The same wait as the probe's, so that submissions and probe requests are timed against
        // the same gathered crowd.
        std::this_thread::sleep_for(GATHERING);
        phase.submitters = runSubmitterThreads(submitters, 0, CONTROLLED_SUBMITTERS, end - PROBE_END_EARLY);
    });
    phase.crowd = CSlowCrowd(crowded.webPort, crowded.securePort, settings.crowd).run(end);
    // Both threads hold references to `phase` and to the arguments; they must be finished before
    // the CPU time is taken and `phase` is returned.
    prober.join();
    submitting.join();
    phase.probedCpu = cpuSeconds(probed.pid) - probedStart;
    phase.crowdedCpu = cpuSeconds(crowded.pid) - crowdedStart;
    return phase;
}

void printSubmitters(const std::string& what, const CSubmitFigures& figures)
{
    printFigure(what + "submissions acknowledged", double(figures.acknowledged.size()), "");
    printFigure(what + "submissions failed", figures.errors + figures.timeouts, "");
    printFigure(what + "submission p99 (challenge and post)", percentile(figures.submission, 0.99), "ms");
}

// A `whole` of 0 gives 0 instead of a division by zero, so a printed 0 can mean that the control
// had no time to compare with.
double ratio(double part, double whole)
{
    return whole > 0 ? part / whole : 0;
}

} // namespace

// Goes by the cut connections alone; with none cut, the last four figures are 0. The 1 s and 6 s
// in the names are plain text and have to be changed along with the limits.
void printSlowFigures(const std::string& what, const CSlowFigures& figures)
{
    int refused = 0, overlong = 0;
    double longest = 0;
    for (const CHeld& held : figures.cuts) {
        // Each comparison adds 0 or 1. Connections held 5.1 s and 6.4 s leave `overlong` at 1 and
        // `longest` at 6.4.
        refused += held.seconds() < REFUSED_WITHIN_SECONDS;
        overlong += held.seconds() > EXPECTED_HOLD;
        longest = std::max(longest, held.seconds());
    }
    printFigure(what + " made", figures.opened, "");
    printFigure(what + " open at once, most", figures.heldAtOnce, "");
    printFigure(what + " cut", double(figures.cuts.size()), "");
    printFigure(what + " refused (cut within 1 s)", refused, "");
    printFigure(what + " held over 6 s", overlong, "");
    printFigure(what + " held longest", longest, "s");
}

void crowdRound(const CServiceTarget& service, const std::string& caFile, double seconds)
{
    CCrowdSettings settings;
    settings.webPort = service.webPort;
    settings.securePort = service.securePort;
    settings.caFile = caFile;
    settings.seconds = seconds;
    CServiceWatch watch(service.pid);
    CProbeFigures probe;
    // The probe's end is worked out on its own thread, while the crowd is given a length in
    // seconds; the two start together but share no exact end.
    std::thread prober([&] { probe = probeUntil(service, caFile, secondsFromNow(seconds)); });
    CCrowdFigures figures = runHostileCrowd(settings);
    prober.join();
    watch.stop();

    printSlowFigures("slow connections", figures.slow);
    printFigure("endless streams stopped", figures.streamsCut, "");
    printFigure("longest an endless stream was taken", figures.longestStream, "s");
    printFigure("most one endless stream got in", figures.mostStreamed, "KiB");
    printProbe("", probe);
    printFigure("service resident memory, most", watch.mostResidentMiB(), "MiB");
}

void memoryRound(const CServiceTarget& service, const std::string& caFile, const std::vector<CSlowGroup>& groups,
                 double seconds)
{
    // Taken before the crowd and the probe start, as the level the later memory figures are
    // compared with.
    double idle = residentMiB(service.pid);
    LoadClock::time_point end = secondsFromNow(seconds);
    CServiceWatch watch(service.pid);
    CProbeFigures probe;
    std::thread prober([&] { probe = probeUntil(service, caFile, end); });
    CSlowFigures figures = CSlowCrowd(service.webPort, service.securePort, groups).run(end);
    prober.join();
    // Stopped ahead of the wait, so the highest figures cover the load and not the quiet seconds
    // after it.
    watch.stop();
    std::this_thread::sleep_for(std::chrono::seconds(AFTER_SECONDS));

    std::string after = " " + std::to_string(AFTER_SECONDS) + " s after the crowd left";
    printSlowFigures("crowd connections", figures);
    printFigure("TLS handshakes finished", figures.handshakes, "");
    printFigure("service descriptors open, most", watch.mostDescriptors(), "");
    // Read at the moment of printing, after the wait, unlike the highest figures, which come from
    // the stopped watch.
    printFigure("service descriptors open" + after, openDescriptors(service.pid), "");
    printFigure("service resident memory idle, before", idle, "MiB");
    printFigure("service resident memory, most", watch.mostResidentMiB(), "MiB");
    printFigure("service resident memory" + after, residentMiB(service.pid), "MiB");
    printProbe("", probe);
}

void controlledRound(const CServiceTarget& probed, const CServiceTarget& second, const CControlledSettings& settings)
{
    // The phases run one after the other, each with an end of its own, so settings of 20 s make a
    // round of about 40 s.
    CControlledPhase control = controlledPhase(probed, second, settings);
    CControlledPhase loaded = controlledPhase(probed, probed, settings);
    // The cast drops any fraction: 20.5 s is printed as 20 s.
    std::string over = " over the " + std::to_string(int(settings.seconds)) + " s";
    const std::string controlled = "control, crowd at a second service: ", crowded = "crowd at the probed service: ";
    printSlowFigures(controlled + "crowd connections", control.crowd);
    printProbe(controlled, control.probe);
    printSubmitters(controlled, control.submitters);
    printFigure(controlled + "probed service's CPU time" + over, control.probedCpu, "s");
    printFigure(controlled + "second service's CPU time" + over, control.crowdedCpu, "s");
    printSlowFigures(crowded + "crowd connections", loaded.crowd);
    printProbe(crowded, loaded.probe);
    printSubmitters(crowded, loaded.submitters);
    // In this phase both CPU figures belong to the same process, so one is printed; it holds the
    // cost of the crowd, the probe and the submitters together.
    printFigure(crowded + "its CPU time" + over, loaded.probedCpu, "s");
    auto printRatio = [](const std::string& what, const std::vector<double>& loadedSamples,
                         const std::vector<double>& controlSamples) {
        // A p99 of 20 ms under the crowd against 8 ms in the control prints 2.5 times; a figure
        // near 1 means the crowd made little difference to these requests.
        printFigure(what + " p99, crowd at the probed service over control",
                    ratio(percentile(loadedSamples, 0.99), percentile(controlSamples, 0.99)), "times");
    };
    printRatio("version request", loaded.probe.version, control.probe.version);
    printRatio("challenge", loaded.probe.challenge, control.probe.challenge);
    printRatio("submission", loaded.submitters.submission, control.submitters.submission);
}
