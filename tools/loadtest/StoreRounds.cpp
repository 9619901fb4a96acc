#include "StoreRounds.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

const char* const BEFORE_REMOVAL = "before the removal";
const char* const AFTER_REMOVAL = "after the removal";

void printSubmitFigures(const CSubmitSettings& settings, const CSubmitFigures& figures)
{
    printFigure("submissions acknowledged", double(figures.acknowledged.size()), "");
    printFigure("acknowledged per second", double(figures.acknowledged.size()) / settings.seconds, "");
    printFigure("submission errors", figures.errors, "");
    printFigure("submission time-outs", figures.timeouts, "");
    printFigure("submission p99 (challenge and post)", percentile(figures.submission, 0.99), "ms");
    printFigure("post p99", percentile(figures.post, 0.99), "ms");
    printFigure("post p50", percentile(figures.post, 0.5), "ms");
}

// A consistent copy of the database as it is now, written to `copy`.
void copyDatabase(const std::string& database, const std::string& copy)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* vacuum = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr);
    sqlite3_bind_text(vacuum, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    sqlite3_close(db);
}

// The database's files go as an operator's mistake or a disk cleaner would
// take them; a replacement takes the database's name first, so that the
// name is never missing.
void removeDatabase(const std::string& database, const std::string& replacement)
{
    if (replacement.empty())
        ::unlink(database.c_str());
    else
        std::rename(replacement.c_str(), database.c_str());
    ::unlink((database + "-wal").c_str());
    ::unlink((database + "-shm").c_str());
}

} // namespace

void submitRound(const CSubmitSettings& settings, const std::string& acknowledgedFile)
{
    CSubmitFigures figures = runSubmitters(settings);
    std::ofstream names(acknowledgedFile);
    for (const CAcknowledged& acknowledged : figures.acknowledged)
        names << acknowledged.name << '\n';
    printSubmitFigures(settings, figures);
}

void removeRound(const CSubmitSettings& settings, const std::string& database, bool replace,
                 const std::string& acknowledgedFile)
{
    std::string replacement = replace ? database + ".copy" : "";
    if (replace)
        copyDatabase(database, replacement);
    LoadClock::time_point removal = secondsFromNow(settings.seconds / 2);
    std::thread remover([&] {
        std::this_thread::sleep_until(removal);
        removeDatabase(database, replacement);
    });
    CSubmitFigures figures = runSubmitters(settings);
    remover.join();
    std::sort(figures.acknowledged.begin(), figures.acknowledged.end(),
              [](const CAcknowledged& a, const CAcknowledged& b) { return a.posted < b.posted; });
    std::ofstream names(acknowledgedFile);
    int after = 0;
    for (const CAcknowledged& acknowledged : figures.acknowledged) {
        bool late = acknowledged.posted >= removal;
        after += late;
        names << acknowledged.name << ' ' << (late ? AFTER_REMOVAL : BEFORE_REMOVAL) << '\n';
    }
    printSubmitFigures(settings, figures);
    printFigure("submissions acknowledged, posted after the removal", after, "");
}

bool checkRound(const std::string& database, const std::string& acknowledgedFile)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM hiscores", -1, &rows, nullptr);
    sqlite3_step(rows);
    printFigure("rows in the table", double(sqlite3_column_int64(rows, 0)), "");
    sqlite3_finalize(rows);

    std::unordered_set<std::string> stored;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM hiscores", -1, &names, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW)
        stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    sqlite3_close(db);

    // Each mark's count of names and of those missing, in the file's order.
    std::vector<std::pair<std::string, std::pair<int, int>>> marks;
    std::ifstream acknowledgedNames(acknowledgedFile);
    int acknowledged = 0, missing = 0;
    for (std::string line; std::getline(acknowledgedNames, line); acknowledged++) {
        std::size_t space = line.find(' ');
        bool lost = stored.count(line.substr(0, space)) == 0;
        missing += lost;
        if (space == std::string::npos)
            continue;
        std::string mark = line.substr(space + 1);
        auto it = std::find_if(marks.begin(), marks.end(), [&](const auto& seen) { return seen.first == mark; });
        if (it == marks.end())
            it = marks.insert(marks.end(), {mark, {0, 0}});
        it->second.first++;
        it->second.second += lost;
    }
    printFigure("acknowledged submissions checked", acknowledged, "");
    printFigure("acknowledged submissions missing", missing, "");
    for (const auto& [mark, counts] : marks) {
        printFigure("acknowledged " + mark, counts.first, "");
        printFigure("acknowledged " + mark + ", missing", counts.second, "");
    }
    return true;
}
