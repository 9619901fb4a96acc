#include "HiscoreTable.h"
#include "ServiceLimits.h"

#include <algorithm>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

// How long an opening of the database waits for a lock that another
// process holds (a backup, an operator's query) before it gives up.
constexpr auto OPENING_LOCK_WAIT = std::chrono::seconds(5);

const std::vector<CHiscoreRow> NO_ROWS;

// Takes the items whose deadline has passed out of `items`, keeping the
// order of the rest.
template <class Items>
std::vector<typename Items::value_type> takeLate(Items& items)
{
    Clock::time_point now = Clock::now();
    auto late = std::stable_partition(items.begin(), items.end(),
                                      [now](const auto& item) { return now < item.deadline; });
    std::vector<typename Items::value_type> taken(std::make_move_iterator(late),
                                                  std::make_move_iterator(items.end()));
    items.erase(late, items.end());
    return taken;
}

} // namespace

CHiscoreTable::~CHiscoreTable()
{
    close();
}

void CHiscoreTable::open(const std::string& databasePath, Log lineLog)
{
    path = databasePath;
    log = std::move(lineLog);
    reported.clear();
    openDatabase(Clock::now() + OPENING_LOCK_WAIT);
    closing = false;
    loopsRunning = 2;
    writer = std::thread([this] { writeLoop(); });
    reader = std::thread([this] { readLoop(); });
}

void CHiscoreTable::close()
{
    closeWithin(std::chrono::hours(24));
}

bool CHiscoreTable::closeWithin(std::chrono::steady_clock::duration longest)
{
    {
        std::unique_lock<std::mutex> guard(queueLock);
        if (abandoned)
            return false;
        closing = true;
        queued.notify_all();
        readQueued.notify_all();
        if (!loopEnded.wait_for(guard, longest, [this] { return loopsRunning == 0; })) {
            abandoned = true;
            writer.detach();
            reader.detach();
            return false;
        }
    }
    if (writer.joinable())
        writer.join();
    if (reader.joinable())
        reader.join();
    database.close();
    return true;
}

// Under the queue's lock.
void CHiscoreTable::endLoop()
{
    --loopsRunning;
    loopEnded.notify_all();
}

void CHiscoreTable::add(const CHiscoreRow& row, const std::string& installationId, TimePoint deadline,
                        Stored stored)
{
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (!closing) {
            waiting.push_back({row, installationId, deadline, std::move(stored)});
            queued.notify_one();
            return;
        }
    }
    stored(false);
}

// A full queue first gives up the reads whose deadline has passed: their
// pages have had their answer, and a reader that a stalled disk held would
// otherwise keep turning away pages it could now read.
void CHiscoreTable::best(int count, TimePoint deadline, Rows rows)
{
    std::vector<PageRead> late;
    bool queuedHere = false;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (!closing && reads.size() >= MAX_WAITING_PAGE_READS)
            late = takeLate(reads);
        if (!closing && reads.size() < MAX_WAITING_PAGE_READS) {
            reads.push_back({count, deadline, std::move(rows)});
            readQueued.notify_one();
            queuedHere = true;
        }
    }
    for (const PageRead& read : late)
        read.rows(false, NO_ROWS);
    if (!queuedHere)
        rows(false, NO_ROWS);
}

void CHiscoreTable::refuseLate(std::vector<Pending>& batch)
{
    for (const Pending& pending : takeLate(batch))
        pending.stored(false);
}

CHiscoreTable::TimePoint CHiscoreTable::lastDeadline(const std::vector<Pending>& batch)
{
    TimePoint last = TimePoint::min();
    for (const Pending& pending : batch)
        last = std::max(last, pending.deadline);
    return last;
}

// Takes whatever has arrived since the last commit, up to one batch, and
// commits it; the rows that arrive meanwhile wait for the next.
void CHiscoreTable::writeLoop()
{
    std::unique_lock<std::mutex> guard(queueLock);
    for (;;) {
        queued.wait(guard, [this] { return closing || !waiting.empty(); });
        if (waiting.empty())
            return endLoop();
        std::size_t count = std::min(waiting.size(), MAX_ROWS_PER_COMMIT);
        std::vector<Pending> batch(std::make_move_iterator(waiting.begin()),
                                   std::make_move_iterator(waiting.begin() + std::ptrdiff_t(count)));
        waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(count));
        guard.unlock();
        store(batch);
        guard.lock();
    }
}

// A batch committed to a database that is no longer at its path (deleted,
// or another file renamed over it) is gone with it: it is not stored, and
// the database there now is opened, or made, for the rows after it.
void CHiscoreTable::store(std::vector<Pending>& batch)
{
    refuseLate(batch);
    if (batch.empty())
        return;
    bool stored = (database.isOpen() || openDatabase(lastDeadline(batch))) && commit(batch);
    if (stored && !database.isAtPath()) {
        report(path +
               " was deleted or replaced: the submissions just committed to it are lost, and it is opened again");
        database.close();
        openDatabase(Clock::now() + OPENING_LOCK_WAIT);
        stored = false;
    }
    for (const Pending& pending : batch)
        pending.stored(stored);
}

bool CHiscoreTable::commit(std::vector<Pending>& batch)
{
    if (!database.begin(lastDeadline(batch)))
        return false;
    // The lock may have come after some of their deadlines.
    refuseLate(batch);
    for (const Pending& pending : batch) {
        if (!database.insert(pending.row, pending.installationId)) {
            database.rollback();
            return false;
        }
    }
    return database.commit();
}

// Reads for one page at a time. What waits when the table closes is
// answered unread.
void CHiscoreTable::readLoop()
{
    std::unique_lock<std::mutex> guard(queueLock);
    for (;;) {
        readQueued.wait(guard, [this] { return closing || !reads.empty(); });
        if (closing)
            break;
        PageRead read = std::move(reads.front());
        reads.pop_front();
        guard.unlock();
        std::vector<CHiscoreRow> rows;
        bool done = Clock::now() < read.deadline && database.best(read.count, read.deadline, rows) &&
                    Clock::now() < read.deadline;
        read.rows(done, done ? rows : NO_ROWS);
        guard.lock();
    }
    std::deque<PageRead> left;
    left.swap(reads);
    guard.unlock();
    for (const PageRead& read : left)
        read.rows(false, NO_ROWS);
    guard.lock();
    endLoop();
}

bool CHiscoreTable::openDatabase(TimePoint waitUntil)
{
    std::string problem;
    if (database.open(path, waitUntil, problem)) {
        reported.clear();
        return true;
    }
    report(problem + "; submissions are not stored until it opens");
    return false;
}

void CHiscoreTable::report(const std::string& problem)
{
    if (problem == reported)
        return;
    reported = problem;
    log(problem);
}
