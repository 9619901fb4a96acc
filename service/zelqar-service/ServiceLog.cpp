#include "ServiceLog.h"
#include "ServiceLimits.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// A descriptor that takes nothing for now (a non-blocking pipe that is
// full) is waited for as a blocking one would be waited in its write: only
// the log's thread waits.
bool awaitWritable(int descriptor)
{
    pollfd state = {descriptor, POLLOUT, 0};
    int ready;
    while ((ready = ::poll(&state, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// The bytes of `text` written; fewer only when the log fails (a full disk,
// a closed pipe).
std::size_t writeAll(int descriptor, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t wrote = ::write(descriptor, text.data() + written, text.size() - written);
        if (wrote > 0)
            written += std::size_t(wrote);
        else if (wrote < 0 && errno == EINTR)
            continue;
        else if (!(wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && awaitWritable(descriptor)))
            break;
    }
    return written;
}

// After a write that stopped `written` bytes into `text`, whose first
// `carried` bytes finish a line that an earlier write cut short: the rest
// of the line it cut short, if any, into `unfinished`; the lines it lost
// whole.
std::size_t linesLost(const std::string& text, std::size_t written, std::size_t carried, std::string& unfinished)
{
    bool lineBegins = written == 0 ? carried == 0 : text[written - 1] == '\n';
    std::size_t next = lineBegins ? written : text.find('\n', written) + 1;
    unfinished = text.substr(written, next - written);
    return std::size_t(std::count(text.begin() + std::ptrdiff_t(next), text.end(), '\n'));
}

std::string droppedLine(std::size_t dropped)
{
    return "zelqar-service: " + std::to_string(dropped) +
           " log lines dropped while the log took none (a pipe that nobody read, a stalled or full disk)\n";
}

} // namespace

CServiceLog::CServiceLog(int descriptor, std::size_t waitingBytes)
    : queue(std::make_shared<Queue>()), waitingBytes(waitingBytes),
      writer([descriptor, queue = queue] { writeLoop(descriptor, queue); })
{
}

CServiceLog::~CServiceLog()
{
    {
        std::unique_lock<std::mutex> guard(queue->lock);
        queue->closing = true;
        queue->changed.notify_all();
        if (!queue->changed.wait_for(guard, LOG_CLOSE_TIME, [this] { return queue->ended; })) {
            writer.detach();
            return;
        }
    }
    writer.join();
}

void CServiceLog::write(std::string line)
{
    std::lock_guard<std::mutex> guard(queue->lock);
    if (queue->lines.size() + line.size() + 1 > waitingBytes) {
        ++queue->dropped;
        return;
    }
    bool wasEmpty = queue->lines.empty();
    queue->lines += line;
    queue->lines += '\n';
    if (wasEmpty)
        queue->changed.notify_all();
}

void CServiceLog::drain(std::chrono::steady_clock::duration longest)
{
    std::unique_lock<std::mutex> guard(queue->lock);
    queue->changed.wait_for(guard, longest, [this] { return queue->lines.empty() && !queue->writing; });
}

// What waits is taken in one go and written outside the lock. Lines are
// dropped only while the writer is held up in a write, and lost only when
// a write fails, so their count is due once a write returns: the log has
// moved again, and the count follows the lines that waited for it. A line
// that a failed write cut short is finished first at the next, so that no
// line is torn; the lines after it are counted with those dropped.
void CServiceLog::writeLoop(int descriptor, std::shared_ptr<Queue> queue)
{
    std::unique_lock<std::mutex> guard(queue->lock);
    std::string unfinished;
    for (;;) {
        queue->changed.wait(guard, [&queue] { return !queue->lines.empty() || queue->closing; });
        if (queue->lines.empty())
            break;
        std::size_t carried = unfinished.size();
        std::string text = std::exchange(unfinished, std::string()) + std::exchange(queue->lines, std::string());
        std::size_t dropped = std::exchange(queue->dropped, 0);
        std::size_t countAt = text.size();
        if (dropped)
            text += droppedLine(dropped);
        queue->writing = true;
        guard.unlock();
        std::size_t written = writeAll(descriptor, text);
        guard.lock();
        if (written < text.size()) {
            queue->dropped += linesLost(text, written, carried, unfinished);
            // The count's own line, lost whole, stands for the lines it
            // counts.
            if (dropped && written + unfinished.size() <= countAt)
                queue->dropped += dropped - 1;
        }
        queue->writing = false;
        queue->changed.notify_all();
    }
    queue->ended = true;
    queue->changed.notify_all();
}
