// The service's log on descriptors that do not take every write at once:
// a non-blocking pipe that nobody reads for a while, and a file that can
// grow no further for a while. Every line given is written whole, in its
// order, or counted among those dropped.

#include "ServiceLog.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <sstream>
#include <thread>

using namespace TestSupport;

namespace {

// Far longer than the log takes to write what waits, however busy the
// machine.
constexpr auto DRAINED = std::chrono::seconds(60);

std::string lineOf(std::size_t number)
{
    return "line " + std::to_string(number) + " " + std::string(30, 'x');
}

// The lines of `text` are whole: those written in the order given, and
// the counts of those dropped, which with them account for all `given`.
void expectEveryLineAccountedFor(const std::string& text, std::size_t given)
{
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line is torn";
    const std::regex written("line ([0-9]+) x{30}"), dropped("zelqar-service: ([0-9]+) log lines dropped .*");
    std::istringstream lines(text);
    std::size_t writtenCount = 0, droppedCount = 0;
    long last = -1;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, written)) {
            EXPECT_GT(std::stol(match[1]), last) << line;
            last = std::stol(match[1]);
            writtenCount++;
        } else if (std::regex_match(line, match, dropped)) {
            droppedCount += std::stoul(match[1]);
        } else {
            ADD_FAILURE() << "a torn line: " << line;
        }
    }
    EXPECT_GT(droppedCount, 0u) << "no count of the lines dropped";
    EXPECT_EQ(writtenCount + droppedCount, given);
}

} // namespace

// Lines past what a full pipe and the log's queue hold are dropped, and
// once the pipe is read the log writes on where it stood: the pipe's
// being non-blocking makes its writer wait as a blocking one would, not
// give up on the rest of what it was writing.
TEST(ServiceLog, AFullNonBlockingPipeLosesNoLineUncountedAndTearsNone)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[0], F_SETPIPE_SZ, 4096);
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    // Some 80 KiB of lines, far more than the pipe, the queue and what the
    // writer holds take together while nobody reads.
    const std::size_t given = 2000;
    std::string text;
    std::thread reader;
    {
        CServiceLog log(ends[1], 16 * 1024);
        for (std::size_t i = 0; i < given; i++)
            log.write(lineOf(i));
        reader = std::thread([&text, from = ends[0]] {
            char chunk[4096];
            for (ssize_t got; (got = ::read(from, chunk, sizeof chunk)) > 0;)
                text.append(chunk, std::size_t(got));
        });
        log.drain(DRAINED);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    expectEveryLineAccountedFor(text, given);
}

// A log file on a disk that fills (here: a file that can grow no further)
// and then has room again: the line a write cut short is finished, and the
// lines lost meanwhile are counted.
TEST(ServiceLog, AFileThatCannotGrowForAWhileLosesNoLineUncountedAndTearsNone)
{
    const std::string path = makeScratchDir("ServiceLogFileFull") + "service.log";
    const std::size_t before = 100, after = 100;
    // The limit falls within a line, is one for the whole process, and
    // ends it at once unless the signal is ignored: the log is written from
    // a child process of its own.
    int ended = inChildProcess([&path] {
        int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        rlimit unlimited = {};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        rlimit full = {lineOf(0).size() * 10 + 7, unlimited.rlim_max};
        std::signal(SIGXFSZ, SIG_IGN);
        if (file < 0 || ::setrlimit(RLIMIT_FSIZE, &full) != 0)
            _exit(2);
        CServiceLog log(file, 64 * 1024);
        // A write each, most of them failing whole, each with the count of
        // those lost before.
        for (std::size_t i = 0; i < before; i++) {
            log.write(lineOf(i));
            log.drain(DRAINED);
        }
        if (::setrlimit(RLIMIT_FSIZE, &unlimited) != 0)
            _exit(3);
        for (std::size_t i = before; i < before + after; i++)
            log.write(lineOf(i));
        log.drain(DRAINED);
    });
    ASSERT_EQ(ended, 0);
    expectEveryLineAccountedFor(readFileBytes(path), before + after);
}
