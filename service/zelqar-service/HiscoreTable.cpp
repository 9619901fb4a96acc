#include "HiscoreTable.h"

#include <sqlite3.h>

#include <ctime>

CHiscoreTable::~CHiscoreTable()
{
    close();
}

bool CHiscoreTable::open(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> guard(lock);
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot open " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // Every accepted score is committed with a full sync before it is
    // acknowledged.
    const char* schema =
        "PRAGMA synchronous = FULL;"
        "CREATE TABLE IF NOT EXISTS hiscores ("
        " id INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " score INTEGER NOT NULL,"
        " awards TEXT NOT NULL,"
        " installation TEXT NOT NULL,"
        " submitted INTEGER NOT NULL);";
    char* message = nullptr;
    if (sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("cannot set up the hiscore table: ") + (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    return true;
}

void CHiscoreTable::close()
{
    std::lock_guard<std::mutex> guard(lock);
    if (db)
        sqlite3_close(db);
    db = nullptr;
}

bool CHiscoreTable::add(const CHiscoreRow& row, const std::string& installationId)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!db)
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO hiscores (name, score, awards, installation, submitted)"
                           " VALUES (?, ?, ?, ?, ?)",
                           -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, row.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, row.score);
    sqlite3_bind_text(statement, 3, row.awards.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 4, installationId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 5, (sqlite3_int64)std::time(nullptr));
    bool stored = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return stored;
}

std::vector<CHiscoreRow> CHiscoreTable::best(int count)
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<CHiscoreRow> rows;
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db,
                                  "SELECT name, score, awards FROM hiscores"
                                  " ORDER BY score DESC, id ASC LIMIT ?",
                                  -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    sqlite3_bind_int(statement, 1, count);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        CHiscoreRow row;
        row.name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        row.score = sqlite3_column_int64(statement, 1);
        row.awards = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}
