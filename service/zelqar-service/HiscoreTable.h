#pragma once
// Accepted hiscores, kept in an SQLite database so that they survive the
// service being stopped, killed or the machine losing power. One writer
// thread commits the submissions that arrive together in one transaction
// (one sync of the log for all of them), and tells each that it is stored
// only after that transaction committed; pages read beside it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct CHiscoreRow {
    std::string name;
    long long score = 0;
    std::string awards;
};

class CHiscoreTable {
public:
    // Told, on the writer thread, whether the row is committed.
    using Stored = std::function<void(bool)>;

    ~CHiscoreTable();
    bool open(const std::string& path, std::string& error);
    // Commits what is waiting, then closes.
    void close();
    // Queues one accepted submission for the next commit.
    void add(const CHiscoreRow& row, const std::string& installationId, Stored stored);
    // The best `count` entries, highest score first (earlier first on a tie).
    std::vector<CHiscoreRow> best(int count);

private:
    struct Pending {
        CHiscoreRow row;
        std::string installationId;
        Stored stored;
    };
    bool openWriter(const std::string& path, std::string& error);
    void writeLoop();
    bool commit(const std::vector<Pending>& batch);

    std::mutex queueLock;
    std::condition_variable queued;
    std::deque<Pending> waiting;
    bool closing = false;
    std::thread writer;

    sqlite3* writerDb = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::mutex readLock;
    sqlite3* readerDb = nullptr;
};
