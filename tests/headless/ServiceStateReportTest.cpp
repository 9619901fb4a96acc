// How the service tells the operator of a fault that keeps happening: a
// line when it begins, one when it ends with its count, lines at least an
// interval apart, no occurrence left unsaid, and no end said for a fault
// that has not ended.

#include "StateReport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = CStateReport::Clock;

struct Event {
    int second;
    char what;  // 'o' occurred, 'r' recovered, 'l' look, 'f' finish
};

struct ReportCase {
    const char* name;
    CStateReport::Ends ending;
    std::vector<Event> events;
    std::vector<std::string> lines;
};

std::vector<std::string> linesOf(const ReportCase& c)
{
    std::vector<std::string> lines;
    CStateReport report([&lines](const std::string& line) { lines.push_back(line); }, c.ending, "began", "ended",
                        "seen", std::chrono::seconds(10));
    Clock::time_point start = Clock::now();
    for (const Event& event : c.events) {
        Clock::time_point at = start + std::chrono::seconds(event.second);
        switch (event.what) {
        case 'o': report.occurred(at); break;
        case 'r': report.recovered(at); break;
        case 'l': report.look(at); break;
        default: report.finish(at); break;
        }
    }
    return lines;
}

} // namespace

TEST(ServiceStateReport, AStateIsSaidWhenItBeginsAndEndsWithItsCountAndNoFasterThanItsInterval)
{
    using Ends = CStateReport::Ends;
    const ReportCase cases[] = {
        {"a quiet interval ends it", Ends::whenQuiet,
         {{0, 'o'}, {1, 'o'}, {5, 'o'}, {12, 'l'}, {15, 'l'}, {40, 'l'}},
         {"began", "ended after 5 s; seen: 3"}},
        {"occurrences that go on keep it", Ends::whenQuiet,
         {{0, 'o'}, {9, 'o'}, {10, 'l'}, {18, 'o'}, {19, 'l'}, {28, 'l'}},
         {"began", "ended after 18 s; seen: 3"}},
        {"one that comes back within the interval is said once it is due, with its count", Ends::whenQuiet,
         {{0, 'o'}, {10, 'l'}, {11, 'o'}, {12, 'o'}, {15, 'l'}, {20, 'l'}, {25, 'l'}, {30, 'l'}},
         {"began", "ended after 0 s; seen: 1", "began; seen so far: 2", "ended after 1 s; seen: 2"}},
        {"its owner ends it, no earlier than the interval", Ends::whenRecovered,
         {{0, 'o'}, {3, 'o'}, {4, 'r'}, {9, 'l'}, {10, 'l'}},
         {"began", "ended after 4 s; seen: 2"}},
        {"it lasts as long as its owner sees it", Ends::whenRecovered,
         {{0, 'o'}, {100, 'l'}, {101, 'o'}, {102, 'r'}},
         {"began", "ended after 102 s; seen: 2"}},
        {"an occurrence between two lines is not lost", Ends::whenRecovered,
         {{0, 'o'}, {1, 'r'}, {10, 'l'}, {11, 'o'}, {12, 'r'}, {20, 'l'}, {30, 'l'}},
         {"began", "ended after 1 s; seen: 1", "began", "ended after 1 s; seen: 1"}},
        {"a stop says the end at once", Ends::whenQuiet,
         {{0, 'o'}, {1, 'o'}, {2, 'f'}},
         {"began", "ended after 1 s; seen: 2"}},
        {"a stop says an end that was held back", Ends::whenRecovered,
         {{0, 'o'}, {1, 'r'}, {2, 'f'}},
         {"began", "ended after 1 s; seen: 1"}},
        // Only its owner sees such a state end, and a stop is no end.
        {"a stop says that a state its owner has not seen end goes on", Ends::whenRecovered,
         {{0, 'o'}, {3, 'o'}, {5, 'f'}},
         {"began", "began; still so at the stop after 5 s; seen: 2"}},
        {"a stop says what was held back", Ends::whenRecovered,
         {{0, 'o'}, {1, 'r'}, {10, 'l'}, {11, 'o'}, {12, 'f'}},
         {"began", "ended after 1 s; seen: 1", "began; still so at the stop after 1 s; seen: 1"}},
        {"nothing, nothing said", Ends::whenQuiet, {{0, 'l'}, {1, 'r'}, {50, 'f'}}, {}},
    };
    for (const ReportCase& c : cases)
        EXPECT_EQ(linesOf(c), c.lines) << c.name;
}
