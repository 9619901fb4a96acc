#pragma once
// What the load program measures with: a clock, percentiles of samples,
// the service's resident memory, and loopback addresses to send from.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

using LoadClock = std::chrono::steady_clock;

double secondsSince(LoadClock::time_point start);
double millisecondsSince(LoadClock::time_point start);

// The `fraction` (0 to 1) percentile of `samples`; 0 without samples.
double percentile(std::vector<double> samples, double fraction);

// The resident memory of process `pid` in MiB; 0 when it cannot be read.
double residentMiB(pid_t pid);

// The crowd's addresses: 127.0.0.2 up to 127.0.0.51, by index.
std::string crowdAddress(int index);
constexpr int CROWD_ADDRESSES = 50;

// Prints one figure: "NAME: VALUE UNIT".
void printFigure(const std::string& name, double value, const std::string& unit);
