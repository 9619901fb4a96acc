#include "HiscoreTable.h"
#include "ServiceLimits.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// How long an opening of the database waits for a lock that another
// process holds (a backup, an operator's query) before it gives up.
constexpr auto OPENING_LOCK_WAIT = std::chrono::seconds(5);
// How often the writer looks whether a line of a state held back by its
// interval has come due.
constexpr auto LOOK_INTERVAL = std::chrono::seconds(1);

const char* const DAMAGED = "is damaged";
const char* const LOST = "; the submissions just committed to it are not stored";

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
    failingCommits.emplace(log, CStateReport::Ends::whenRecovered,
                           "submissions are not stored: " + path +
                               " takes no commit (a full disk, or a file of it that cannot be written)",
                           path + " takes commits again", "submissions not stored");
    stalledReads.emplace(log, CStateReport::Ends::whenRecovered,
                         "pages are answered that the hiscores are unavailable: a read of " + path +
                             " is stalled (a stalled disk?)",
                         "reads of " + path + " move again", "pages turned away");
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
    for (std::optional<CStateReport>* state : {&failingCommits, &stalledReads})
        if (*state)
            (*state)->finish();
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
    stored(EStored::NOT_STORED);
}

// A queue full while the reader is stalled first gives up the reads whose
// deadline has passed: their pages have had their answer, and a reader
// that a stalled disk held would otherwise keep turning away pages it
// could now read.
void CHiscoreTable::best(int count, TimePoint deadline, Rows rows)
{
    std::vector<PageRead> late;
    bool queuedHere = false, turnedAway = false;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        bool stalled = readerStalled(Clock::now());
        if (!closing && stalled && reads.size() >= MAX_WAITING_PAGE_READS)
            late = takeLate(reads);
        if (!closing && !(stalled && reads.size() >= MAX_WAITING_PAGE_READS)) {
            reads.push_back({count, deadline, std::move(rows)});
            readQueued.notify_one();
            queuedHere = true;
        }
        turnedAway = !closing && !queuedHere;
    }
    for (const PageRead& read : late)
        read.rows(false, NO_ROWS);
    if (turnedAway)
        stalledReads->occurred();
    if (!queuedHere)
        rows(false, NO_ROWS);
}

// Under the queue's lock.
bool CHiscoreTable::readerStalled(TimePoint now) const
{
    return readingSince && now - *readingSince >= STALLED_READ_TIME;
}

void CHiscoreTable::refuseLate(std::vector<Pending>& batch)
{
    for (const Pending& pending : takeLate(batch))
        pending.stored(EStored::NOT_STORED);
}

CHiscoreTable::TimePoint CHiscoreTable::lastDeadline(const std::vector<Pending>& batch)
{
    TimePoint last = TimePoint::min();
    for (const Pending& pending : batch)
        last = std::max(last, pending.deadline);
    return last;
}

// Takes whatever has arrived since the last commit, up to one batch, and
// commits it; the rows that arrive meanwhile wait for the next. Damage
// that the reader met is seen to without waiting for a submission.
void CHiscoreTable::writeLoop()
{
    std::unique_lock<std::mutex> guard(queueLock);
    for (;;) {
        queued.wait_for(guard, LOOK_INTERVAL, [this] { return closing || damageRead || !waiting.empty(); });
        if (closing && waiting.empty())
            return endLoop();
        bool damageToMend = std::exchange(damageRead, false);
        std::size_t count = std::min(waiting.size(), MAX_ROWS_PER_COMMIT);
        std::vector<Pending> batch(std::make_move_iterator(waiting.begin()),
                                   std::make_move_iterator(waiting.begin() + std::ptrdiff_t(count)));
        waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(count));
        guard.unlock();
        if (!batch.empty())
            store(batch);
        else if (damageToMend && database.isOpen() && !database.damage().empty())
            setAside(DAMAGED, "");
        look();
        guard.lock();
    }
}

// Rows already late are refused before the database is readied for them;
// commit() refuses those late by the time it has the lock as well, so this
// only spares a batch that is all late the readying and the lock.
void CHiscoreTable::store(std::vector<Pending>& batch)
{
    refuseLate(batch);
    if (batch.empty())
        return;
    EStored outcome = readyToWrite(lastDeadline(batch)) ? commit(batch) : EStored::NOT_STORED;
    bool failed = outcome != EStored::STORED;
    if (!keeps(outcome))
        outcome = EStored::NOT_STORED;
    // The operator is told before the clients: whoever reads the log after
    // an answer finds what it said.
    if (!failed)
        failingCommits->recovered();
    for (std::size_t i = 0; failed && i < batch.size(); i++)
        failingCommits->occurred();
    for (const Pending& pending : batch)
        pending.stored(outcome);
    if (outcome == EStored::STORED)
        database.checkpointWhenDue();
}

// What was written over since the last batch, or found damaged, is seen
// to before anything is written into it.
bool CHiscoreTable::readyToWrite(TimePoint waitUntil)
{
    if (database.isOpen() && database.isAtPath() && database.isWrittenByAnother())
        checkWrittenOver("");
    if (database.isOpen() && !database.damage().empty())
        setAside(DAMAGED, "");
    return database.isOpen() || openDatabase(waitUntil);
}

EStored CHiscoreTable::commit(std::vector<Pending>& batch)
{
    if (!database.begin(lastDeadline(batch)))
        return EStored::NOT_STORED;
    // The lock may have come after some of their deadlines.
    refuseLate(batch);
    for (const Pending& pending : batch) {
        if (!database.insert(pending.row, pending.installationId)) {
            database.rollback();
            return EStored::NOT_STORED;
        }
    }
    return database.commit();
}

// After a batch, a database that is no longer at its path (deleted, or
// another file renamed over it), that another process wrote, or that is
// damaged is seen to: false when what was just committed is gone with it
// or lies in a file that fails its check. A database deleted or replaced
// is opened or made again at the path.
bool CHiscoreTable::keeps(EStored outcome)
{
    bool committed = outcome != EStored::NOT_STORED;
    if (!database.isOpen())
        return true;
    if (committed && !database.isAtPath()) {
        report(path +
               " was deleted or replaced: the submissions just committed to it are lost, and it is opened again");
        database.close();
        openDatabase(Clock::now() + OPENING_LOCK_WAIT);
        return false;
    }
    const char* lost = committed ? LOST : "";
    if (database.isAtPath() && database.isWrittenByAnother() && !checkWrittenOver(lost))
        return false;
    if (database.damage().empty())
        return true;
    setAside(DAMAGED, lost);
    return false;
}

// A database file that another process wrote (an older copy put back in
// its place) may no longer hold what the connections have read of it: they
// are opened afresh, and the file checked as it opens, while pages wait.
// False when it fails its check (it is then set aside) or no longer opens.
bool CHiscoreTable::checkWrittenOver(const std::string& lost)
{
    std::string problem;
    if (database.open(path, Clock::now() + OPENING_LOCK_WAIT, problem)) {
        opened();
        report(path + " was written by another process; it passes its check and is used on");
        return true;
    }
    if (!database.damage().empty())
        setAside("was written by another process and is damaged", lost);
    else
        report(problem + "; submissions are not stored until it opens");
    return false;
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
        readingSince = Clock::now();
        guard.unlock();
        std::vector<CHiscoreRow> rows;
        // A read that ends past its deadline is answered unread all the
        // same: the look before it only spares the read of a page that has
        // had its late reply.
        bool done = Clock::now() < read.deadline && database.best(read.count, read.deadline, rows) &&
                    Clock::now() < read.deadline;
        read.rows(done, done ? rows : NO_ROWS);
        bool damaged = !done && !database.damage().empty();
        stalledReads->recovered();
        guard.lock();
        readingSince.reset();
        if (damaged) {
            damageRead = true;
            queued.notify_one();
        }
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
        opened();
        return true;
    }
    if (!database.damage().empty())
        return setAside(DAMAGED, "");
    report(problem + "; submissions are not stored until it opens");
    return false;
}

// A damaged database is set aside whole and a new one made at its path.
bool CHiscoreTable::setAside(const std::string& how, const std::string& lost)
{
    std::string damage = database.damage(), aside, problem;
    if (!database.setAside(aside, problem)) {
        report(path + " " + how + " (" + damage + ") and cannot be set aside: " + problem + lost +
               "; submissions are not stored until it can");
        return false;
    }
    report(path + " " + how + " (" + damage + "): set aside whole as " + aside + ", and a new hiscore table made" +
           lost);
    if (database.open(path, Clock::now() + OPENING_LOCK_WAIT, problem)) {
        opened();
        return true;
    }
    report(problem + "; submissions are not stored until it opens");
    return false;
}

// Pages read beside a commit only while the database keeps a log.
void CHiscoreTable::opened()
{
    reported.clear();
    if (database.journalMode() != "wal")
        report(path + " keeps the journal mode '" + database.journalMode() +
               "', not a write-ahead log: pages wait while a commit syncs");
}

void CHiscoreTable::report(const std::string& problem)
{
    if (problem == reported)
        return;
    reported = problem;
    log(problem);
}

void CHiscoreTable::look()
{
    failingCommits->look();
    stalledReads->look();
}
