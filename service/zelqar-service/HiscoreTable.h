#pragma once
// Accepted hiscores, kept in an SQLite database so that they survive the
// service being stopped and started again.

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

struct CHiscoreRow {
    std::string name;
    long long score = 0;
    std::string awards;
};

class CHiscoreTable {
public:
    ~CHiscoreTable();
    bool open(const std::string& path, std::string& error);
    void close();
    // Stores one accepted submission; true once it is on disk.
    bool add(const CHiscoreRow& row, const std::string& installationId);
    // The best `count` entries, highest score first (earlier first on a tie).
    std::vector<CHiscoreRow> best(int count);

private:
    std::mutex lock;
    sqlite3* db = nullptr;
};
