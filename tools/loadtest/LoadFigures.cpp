#include "LoadFigures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

double secondsSince(LoadClock::time_point start)
{
    return std::chrono::duration<double>(LoadClock::now() - start).count();
}

double millisecondsSince(LoadClock::time_point start)
{
    return secondsSince(start) * 1000;
}

double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    std::size_t rank = std::size_t(fraction * double(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kilobytes = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kilobytes)
            return kilobytes / 1024;
    }
    return 0;
}

std::string crowdAddress(int index)
{
    return "127.0.0." + std::to_string(2 + index % CROWD_ADDRESSES);
}

void printFigure(const std::string& name, double value, const std::string& unit)
{
    std::printf("%s: %.1f%s%s\n", name.c_str(), value, unit.empty() ? "" : " ", unit.c_str());
    std::fflush(stdout);
}
