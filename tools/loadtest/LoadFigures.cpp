/*
 * Supplies the load rounds with timing, percentiles, process readings from /proc and sockets bound
 * to chosen loopback addresses. The readings are taken afresh on each call and give zero or an
 * empty result when the process cannot be read. CServiceWatch calls two of them repeatedly on a
 * thread of its own and keeps the highest values in atomics, so they can be read while it runs.
 */
#include "LoadFigures.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A peak shorter than this may fall between two samples and go unseen.
const auto WATCH_INTERVAL = std::chrono::milliseconds(100);

// The fields of /proc/PID/stat after the command's name, which may hold
// spaces: the state first; empty when the process is gone.
std::vector<std::string> statFields(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The last parenthesis is sought because the name may hold some itself: "42 (my app) S 1"
    // leaves "S 1". Without one, npos + 1 wraps to 0, and an empty text stays empty.
    std::istringstream rest(text.substr(std::min(text.size(), text.rfind(')') + 1)));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

} // namespace

double secondsSince(LoadClock::time_point start)
{
    return std::chrono::duration<double>(LoadClock::now() - start).count();
}

double millisecondsSince(LoadClock::time_point start)
{
    return secondsSince(start) * 1000;
}

LoadClock::time_point secondsFromNow(double seconds)
{
    return LoadClock::now() + std::chrono::duration_cast<LoadClock::duration>(std::chrono::duration<double>(seconds));
}

// Takes the samples by value, so sorting leaves the caller's order alone.
double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Rounds to the nearest rank: for 5 samples and 0.5, 0.5 * 4 + 0.5 is 2.5, cut to index 2, the
    // middle one.
    std::size_t rank = std::size_t(fraction * double(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kilobytes = 0;
    while (status >> key) {
        // The file gives this value in kB, hence the division to MiB.
        if (key == "VmRSS:" && status >> kilobytes)
            return kilobytes / 1024;
    }
    return 0;
}

int openDescriptors(pid_t pid)
{
    DIR* folder = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!folder)
        return 0;
    int count = 0;
    // Descriptors are listed by number, so skipping names with a dot drops just "." and "..".
    while (dirent* entry = ::readdir(folder))
        count += entry->d_name[0] != '.';
    ::closedir(folder);
    return count;
}

double cpuSeconds(pid_t pid)
{
    // utime and stime, fields 14 and 15 of the whole line.
    std::vector<std::string> fields = statFields(pid);
    // The state, field 3 of the line, is at index 0 here, so field n is at n - 3: 14 and 15 are at
    // 11 and 12, and 13 entries are needed.
    if (fields.size() < 13)
        return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / double(::sysconf(_SC_CLK_TCK));
}

bool hasExited(pid_t pid)
{
    std::vector<std::string> fields = statFields(pid);
    return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

CServiceWatch::CServiceWatch(pid_t pid) : pid(pid)
{
    // Started in the body, when the atomics it uses are already initialised. `this->pid` is needed
    // because the plain name would mean the constructor's parameter, which is not captured.
    sampler = std::thread([this] {
        while (watching) {
            raiseTo(mostMiB, residentMiB(this->pid));
            raiseTo(mostOpen, openDescriptors(this->pid));
            std::this_thread::sleep_for(WATCH_INTERVAL);
        }
    });
}

CServiceWatch::~CServiceWatch()
{
    stop();
}

void CServiceWatch::stop()
{
    // The flag must fall before the join, which then waits for at most the current sample and one
    // interval. A second call finds nothing to join, so the destructor may follow an explicit
    // stop.
    watching = false;
    if (sampler.joinable())
        sampler.join();
}

std::string crowdAddress(int index, int addresses)
{
    return "127.0.0." + std::to_string(2 + index % addresses);
}

std::string playerAddress(int index)
{
    return "127.0.1." + std::to_string(1 + index % 254);
}

int connectFrom(const std::string& from, int port, bool blocking)
{
    int sock = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (sock < 0)
        return -1;
    // The port is chosen at the connect, for the pair of addresses: a crowd
    // that comes back again and again would soon run out of ports each
    // bound for its address alone.
    int on = 1;
    ::setsockopt(sock, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    sockaddr_in local = {}, remote = {};
    local.sin_family = remote.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    remote.sin_port = htons(uint16_t(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the normal answer of a non-blocking connect, so that socket is returned while
    // still connecting. The caller owns the descriptor and closes it.
    if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)) {
        ::close(sock);
        return -1;
    }
    return sock;
}

void printFigure(const std::string& name, double value, const std::string& unit)
{
    std::printf("%s: %.1f%s%s\n", name.c_str(), value, unit.empty() ? "" : " ", unit.c_str());
    // Flushed so that each figure shows at once, even when the output goes to a pipe or a file.
    std::fflush(stdout);
}
