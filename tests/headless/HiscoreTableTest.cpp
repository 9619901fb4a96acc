// The service's hiscore table: submissions that arrive together share one
// commit, and each is acknowledged only once it is committed.

#include "HiscoreTable.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace TestSupport;

TEST(HiscoreTable, SubmissionsAreAcknowledgedOnlyOnceCommitted)
{
    std::string path = makeScratchDir("HiscoreTableAcknowledges") + "hiscores.sqlite";
    CHiscoreTable table;
    std::string error;
    ASSERT_TRUE(table.open(path, error)) << error;

    // Another writer holds the database, so nothing can commit meanwhile.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const int submissions = 50;
    std::atomic<int> stored{0}, failed{0};
    for (int i = 0; i < submissions; i++)
        table.add({"P" + std::to_string(i), i, ""}, std::string(32, 'a'),
                  [&](bool committed) { ++(committed ? stored : failed); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(stored + failed, 0) << "acknowledged before its commit";
    EXPECT_TRUE(table.best(100).empty());

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 500 && stored + failed < submissions; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(stored, submissions);
    EXPECT_EQ(table.best(100).size(), size_t(submissions));

    // Pages read beside the writer: the database keeps a write-ahead log.
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(other);
}
