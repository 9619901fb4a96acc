#pragma once
// Accepted hiscores, kept in an SQLite database so that they survive the
// service being stopped, killed or the machine losing power, and the
// pages' reads of them. No server thread ever waits on the disk: a writer
// thread commits the submissions that arrive together in one transaction
// (one sync of the log for all of them), and a reader thread reads for the
// pages from a queue. A submission is told that it is stored only once
// that transaction committed to the database that is still at its path,
// unwritten by others or passing its check, and undamaged. A table whose
// database cannot be opened serves without it: submissions are not
// stored, pages are told that the rows cannot be read, and each later
// commit tries to open it again. A damaged database is set aside and a new
// one made. The operator is told of each of these, and of commits that
// fail and reads that stall as states that begin and end.

#include "HiscoreDatabase.h"
#include "StateReport.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CHiscoreTable {
public:
    using TimePoint = CHiscoreDatabase::TimePoint;
    // Told, on the writer thread or at once, what became of the row.
    using Stored = std::function<void(EStored)>;
    // Told, on the reader thread or at once, the best rows; `read` is false
    // when they could not be read by the deadline, or there is no database
    // to read them from.
    using Rows = std::function<void(bool read, const std::vector<CHiscoreRow>& rows)>;
    // Takes what the operator is told about the database, a line at a time.
    using Log = std::function<void(const std::string& line)>;

    ~CHiscoreTable();
    // Opens or makes the database at `path`, logging why when it cannot,
    // and starts the writer and the reader.
    void open(const std::string& path, Log log);
    // Commits what is waiting, then closes.
    void close();
    // The same, but waits no longer than `longest` for the disk: false when
    // it keeps the writer or the reader past that. They are then left to
    // the end of the process, which must follow at once, and the table is
    // not to be used again.
    bool closeWithin(std::chrono::steady_clock::duration longest);
    // Queues one accepted submission for the next commit. A row whose
    // `deadline` passes before its commit begins is never committed.
    void add(const CHiscoreRow& row, const std::string& installationId, TimePoint deadline, Stored stored);
    // Queues a read of the best `count` entries, highest score first
    // (earlier first on a tie). While the reader is stalled on a read and
    // the queue is full, it is told at once that it is not read; it is not
    // read either when its `deadline` passes first.
    void best(int count, TimePoint deadline, Rows rows);

private:
    struct Pending {
        CHiscoreRow row;
        std::string installationId;
        TimePoint deadline;
        Stored stored;
    };
    struct PageRead {
        int count;
        TimePoint deadline;
        Rows rows;
    };
    static void refuseLate(std::vector<Pending>& batch);
    static TimePoint lastDeadline(const std::vector<Pending>& batch);
    void endLoop();
    void writeLoop();
    void store(std::vector<Pending>& batch);
    bool readyToWrite(TimePoint waitUntil);
    EStored commit(std::vector<Pending>& batch);
    bool keeps(EStored outcome);
    bool checkWrittenOver(const std::string& lost);
    void readLoop();
    bool readerStalled(TimePoint now) const;
    // A database that fails its check as it opens is set aside.
    bool openDatabase(TimePoint waitUntil);
    // Told as a database that `how` (is damaged), with `lost` after it.
    bool setAside(const std::string& how, const std::string& lost);
    void opened();
    void report(const std::string& problem);
    void look();

    std::string path;
    Log log;
    // The last problem logged, until the database opens again: a problem
    // is logged once, not at every commit that meets it.
    std::string reported;
    CHiscoreDatabase database;
    std::optional<CStateReport> failingCommits, stalledReads;

    std::mutex queueLock;
    std::condition_variable queued, readQueued;
    std::deque<Pending> waiting;
    std::deque<PageRead> reads;
    // When the reader took the read it is on, if it is on one.
    std::optional<TimePoint> readingSince;
    // The reader met damage, for the writer to set the database aside.
    bool damageRead = false;
    bool closing = false;
    std::thread writer, reader;
    std::condition_variable loopEnded;
    int loopsRunning = 0;
    bool abandoned = false;
};
