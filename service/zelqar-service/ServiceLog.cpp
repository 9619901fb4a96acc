#include "ServiceLog.h"
#include "ServiceLimits.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// A log that fails (a full disk, a closed pipe) loses what it was given:
// there is nowhere else to say so.
void writeAll(int descriptor, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t wrote = ::write(descriptor, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        written += std::size_t(wrote);
    }
}

std::string droppedLine(std::size_t dropped)
{
    return "zelqar-service: " + std::to_string(dropped) +
           " log lines dropped while the log took none (a pipe that nobody read, or a stalled disk)\n";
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
// dropped only while the writer is held up in a write, so the count of
// those dropped is due once that write returns: the log has moved again,
// and every line dropped came after those that waited.
void CServiceLog::writeLoop(int descriptor, std::shared_ptr<Queue> queue)
{
    std::unique_lock<std::mutex> guard(queue->lock);
    for (;;) {
        queue->changed.wait(guard, [&queue] { return !queue->lines.empty() || queue->closing; });
        if (queue->lines.empty())
            break;
        std::string text = std::exchange(queue->lines, std::string());
        if (std::size_t dropped = std::exchange(queue->dropped, 0))
            text += droppedLine(dropped);
        queue->writing = true;
        guard.unlock();
        writeAll(descriptor, text);
        guard.lock();
        queue->writing = false;
        queue->changed.notify_all();
    }
    queue->ended = true;
    queue->changed.notify_all();
}
