#include "app/Application.h"
#include "resources/Md5.h"
#include "resources/ProfileGuard.h"
#include "resources/ProfileStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace TestSupport;

namespace {

constexpr int RECORD = 160;

std::int32_t intAt(const std::string& bytes, size_t offset)
{
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void putIntAt(std::string& bytes, size_t offset, std::int32_t value)
{
    std::memcpy(&bytes[offset], &value, 4);
}

// Renews the guard, as the game's own save would have done.
void reseal(std::string& bytes)
{
    CProfileRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    sealRecord(record);
    std::memcpy(&bytes[0], &record, sizeof record);
}

class ProfileStoreTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        gProfilesPath = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name())
                        + "profiles.dat";
    }

    // A store as the game makes it at start-up.
    std::unique_ptr<CProfileStore> openStore()
    {
        auto store = std::make_unique<CProfileStore>();
        store->open();
        return store;
    }

    std::string fileBytes() const { return readFileBytes(gProfilesPath); }

    std::string recordBytes(int index) const { return fileBytes().substr(size_t(index) * RECORD, RECORD); }

    void writeRecordBytes(int index, const std::string& bytes) const
    {
        std::string all = fileBytes();
        all.replace(size_t(index) * RECORD, RECORD, bytes);
        writeFileBytes(gProfilesPath, all);
    }
};

} // namespace

TEST_F(ProfileStoreTest, FirstStartCreatesAnEmptyFile)
{
    auto store = openStore();
    EXPECT_TRUE(std::filesystem::exists(gProfilesPath));
    EXPECT_EQ(std::filesystem::file_size(gProfilesPath), 0u);
    EXPECT_EQ(store->usedCount, 0);
    EXPECT_EQ(store->recordCount, 0);
    EXPECT_EQ(store->activeIndex, -1);
    EXPECT_EQ(store->currentIndex, 0);
}

TEST_F(ProfileStoreTest, CreateWritesTheRecordLayoutByteForByte)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("Ann"));
    std::string bytes = fileBytes();
    ASSERT_EQ(bytes.size(), size_t(RECORD));
    EXPECT_EQ(bytes[0], 1);                                  // active
    EXPECT_EQ(bytes.substr(1, 21), std::string("Ann") + std::string(18, '\0'));
    EXPECT_EQ(bytes.substr(22, 2), std::string(2, '\0'));    // reserved
    EXPECT_EQ(intAt(bytes, 24), 3);                          // lives
    EXPECT_EQ(intAt(bytes, 28), 0);                          // score
    EXPECT_EQ(intAt(bytes, 32), 100);                        // energy
    EXPECT_EQ(intAt(bytes, 36), 1);                          // level
    EXPECT_EQ(bytes.substr(40, 20), std::string(20, '\0'));  // awards
    EXPECT_EQ(intAt(bytes, 60), 0);                          // no-loss streak
    EXPECT_EQ(store->usedCount, 1);
    EXPECT_EQ(store->activeIndex, 0);
    EXPECT_STREQ(store->current.name, "Ann");

    // The record reads back as sound: nothing is rewritten.
    LogCapture log;
    auto again = openStore();
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_STREQ(again->current.name, "Ann");
}

// Every kind of write the game makes, in a row, on a file that also has a
// trailing partial record and a damaged record: the file's bytes are those
// of the game's earlier releases, which wrote the records in place.
TEST_F(ProfileStoreTest, EveryKindOfWriteKeepsTheFileLayoutOfEarlierReleases)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store->create("Ann"));
        ASSERT_TRUE(store->create("Bob"));
        ASSERT_TRUE(store->create("Cy"));
        ASSERT_TRUE(store->select(0));
        store->current.score = 15100;
        store->current.level = 2;
        store->current.lives = 4;
        store->current.awards[1] = 1;
        store->setNoLossStreak(2);
        ASSERT_TRUE(store->save(store->activeIndex));
        ASSERT_TRUE(store->erase(1));
        ASSERT_TRUE(store->create("Dee"));
        ASSERT_TRUE(store->select(2));
        store->current.level = 5;
        ASSERT_TRUE(store->save(store->activeIndex));
        ASSERT_TRUE(store->saveNewGame(2));
    }
    writeFileBytes(gProfilesPath, fileBytes() + "xxxxxxxxxx");
    {
        auto store = openStore();
        ASSERT_TRUE(store->select(0));
        EXPECT_EQ(fileBytes().size(), 3u * RECORD + 10) << "the partial record stays";
        ASSERT_TRUE(store->create("Eve"));
    }
    std::string damaged = recordBytes(1);
    putIntAt(damaged, 36, 99);
    writeRecordBytes(1, damaged);
    openStore();

    const std::string bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 4u * RECORD);
    EXPECT_EQ(CMd5().md5Hex(bytes), "8173dd409d5a9f0b9d9d76fa27f4b155") << "the bytes of the in-place writer";
}

TEST_F(ProfileStoreTest, NamesAreCleanedCutAndRefusedAsRuled)
{
    struct Case {
        std::string given;
        bool accepted;
        std::string stored;
    };
    const Case cases[] = {
        {"", false, ""},
        {" ", false, ""},
        {"  ", false, ""},
        {" \t  ", false, ""},
        {" Ann ", true, "Ann"},
        {"      Zed", true, "Zed"},
        {"Ann Lee", true, "Ann Lee"},
        {"\t Ann\n", true, "Ann"},
        {"Abcdefghijklmnopqrstuvwxy", true, "Abcdefghijklmnopqrst"},
        {"   Abcdefghijklmnopqrstuvwxy", true, "Abcdefghijklmnopqrst"},
        {"Abcdefghijklmnopqrs tuv", true, "Abcdefghijklmnopqrs"},
        {"Ann\tLee\x01!", true, "AnnLee!"},
        {"\x7f\n", false, ""},
        {"J\xc3\xb6rg", true, "Jrg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::filesystem::remove(gProfilesPath);
        auto store = openStore();
        EXPECT_EQ(store->create(c.given), c.accepted);
        EXPECT_EQ(storedProfileName(c.given), c.stored) << "the menus refuse what the store refuses";
        if (c.accepted) {
            EXPECT_EQ(recordBytes(0).substr(1, 21), c.stored + std::string(21 - c.stored.size(), '\0'));
        } else {
            EXPECT_EQ(fileBytes(), "");
            EXPECT_EQ(store->activeIndex, -1);
        }
    }
}

TEST_F(ProfileStoreTest, EraseFreesASlotThatCreateReuses)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("One"));
    ASSERT_TRUE(store->create("Two"));
    EXPECT_EQ(recordBytes(0)[0], 0);
    EXPECT_EQ(recordBytes(1)[0], 1);

    EXPECT_FALSE(store->erase(2));
    EXPECT_TRUE(store->erase(0));
    EXPECT_EQ(recordBytes(0)[1], 0);
    EXPECT_EQ(store->usedCount, 1);
    EXPECT_FALSE(store->erase(0));

    ASSERT_TRUE(store->create("Three"));
    EXPECT_EQ(std::filesystem::file_size(gProfilesPath), 2u * RECORD);
    EXPECT_STREQ(recordBytes(0).c_str() + 1, "Three");
    EXPECT_EQ(recordBytes(0)[0], 1);
    EXPECT_EQ(recordBytes(1)[0], 0);
    EXPECT_EQ(store->activeIndex, 0);
    EXPECT_EQ(store->usedCount, 2);

    // Erasing the selected profile leaves none selected.
    EXPECT_TRUE(store->erase(0));
    EXPECT_EQ(recordBytes(0)[0], 0);
    EXPECT_EQ(recordBytes(1)[0], 0);
    EXPECT_EQ(store->activeIndex, -1);
    EXPECT_EQ(store->currentIndex, 0);
}

TEST_F(ProfileStoreTest, SelectMovesTheActiveByteAndSaveWritesTheWorkingRecord)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("One"));
    ASSERT_TRUE(store->create("Two"));
    ASSERT_TRUE(store->select(0));
    EXPECT_EQ(recordBytes(0)[0], 1);
    EXPECT_EQ(recordBytes(1)[0], 0);
    EXPECT_FALSE(store->select(5));

    store->current.score = 12345;
    store->current.level = 7;
    store->current.awards[3] = 1;
    store->setNoLossStreak(4);
    ASSERT_TRUE(store->save(store->activeIndex));
    EXPECT_EQ(intAt(recordBytes(0), 28), 12345);
    EXPECT_EQ(intAt(recordBytes(0), 36), 7);
    EXPECT_EQ(intAt(recordBytes(0), 60), 4);

    // A fresh start finds the values as saved, selected, and trusts them.
    LogCapture log;
    auto again = openStore();
    EXPECT_EQ(again->activeIndex, 0);
    EXPECT_EQ(again->current.score, 12345);
    EXPECT_EQ(again->noLossStreak(), 4);
    EXPECT_EQ(again->awardListText(), "3");
    EXPECT_FALSE(log.contains("damaged"));

    // Listing leaves the working record alone.
    CProfileRecord listed;
    ASSERT_TRUE(again->peek(1, listed));
    EXPECT_STREQ(listed.name, "Two");
    EXPECT_STREQ(again->current.name, "One");
}

TEST_F(ProfileStoreTest, ResetForANewGameKeepsTheStreakOnlyWithTheName)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("Ann"));
    store->current.score = 500;
    store->current.level = 12;
    store->current.lives = 1;
    store->current.energy = 20;
    store->current.awards[0] = 1;
    store->setNoLossStreak(6);
    store->resetCurrent(true);
    EXPECT_STREQ(store->current.name, "Ann");
    EXPECT_EQ(store->current.active, 1);
    EXPECT_EQ(store->current.score, 0);
    EXPECT_EQ(store->current.level, 1);
    EXPECT_EQ(store->current.lives, 3);
    EXPECT_EQ(store->current.energy, 100);
    EXPECT_EQ(store->countAwards(), 0);
    EXPECT_EQ(store->noLossStreak(), 6);
    store->resetCurrent(false);
    EXPECT_EQ(store->current.name[0], 0);
    EXPECT_EQ(store->current.active, 0);
    EXPECT_EQ(store->noLossStreak(), 0);
}

TEST_F(ProfileStoreTest, AwardListHoldsConfirmedAwardsOnly)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("Ann"));
    EXPECT_EQ(store->awardListText(), "");
    for (int award : {0, 3, 5})
        store->current.awards[award] = 1;
    EXPECT_EQ(store->countAwards(), 3);
    EXPECT_EQ(store->awardListText(), "");
    store->renewGuard();
    EXPECT_EQ(store->awardListText(), "0,3,5");
    store->current.awards[7] = 1;
    EXPECT_EQ(store->awardListText(), "0,3,5");
}

TEST_F(ProfileStoreTest, PartialRecordAndDoublySelectedFilesAreRead)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store->create("One"));
        ASSERT_TRUE(store->create("Two"));
    }
    std::string first = recordBytes(0);
    std::string second = recordBytes(1);
    first[0] = 1;
    writeFileBytes(gProfilesPath, first + second);
    auto store = openStore();
    EXPECT_EQ(store->activeIndex, 1);
    EXPECT_STREQ(store->current.name, "Two");

    writeFileBytes(gProfilesPath, first + std::string(10, 'x'));
    store = openStore();
    EXPECT_EQ(store->recordCount, 1);
    ASSERT_TRUE(store->create("Three"));
    EXPECT_EQ(std::filesystem::file_size(gProfilesPath), 2u * RECORD);
    EXPECT_STREQ(recordBytes(1).c_str() + 1, "Three");
}

TEST_F(ProfileStoreTest, OnlyReadingLeavesTheFileAsItWas)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store->create("One"));
        ASSERT_TRUE(store->create("Two"));
    }
    std::string before = fileBytes();
    struct stat was {};
    ::stat(gProfilesPath.c_str(), &was);
    auto store = openStore();
    CProfileRecord record;
    EXPECT_TRUE(store->isUsed(0));
    EXPECT_TRUE(store->load(0));
    EXPECT_TRUE(store->peek(1, record));
    EXPECT_FALSE(store->load(2));
    EXPECT_EQ(store->countAwards(), 0);
    struct stat is {};
    ::stat(gProfilesPath.c_str(), &is);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(was.st_mtim.tv_nsec, is.st_mtim.tv_nsec);
    EXPECT_EQ(was.st_mtim.tv_sec, is.st_mtim.tv_sec);
}

// Damaged records, as a hand edit, an outside program or a torn write leave
// them: the name stays, the game starts over, the record is written back
// sound, and one line says so.
TEST_F(ProfileStoreTest, DamagedRecordsRestartTheirGameAndAreWrittenBack)
{
    struct Case {
        const char* what;
        void (*damage)(std::string& record);
    };
    const Case cases[] = {
        {"level 0", [](std::string& r) { putIntAt(r, 36, 0); }},
        {"level 51", [](std::string& r) { putIntAt(r, 36, 51); }},
        {"no lives", [](std::string& r) { putIntAt(r, 24, 0); }},
        {"energy 150", [](std::string& r) { putIntAt(r, 32, 150); }},
        {"energy 0, guard renewed", [](std::string& r) {
             putIntAt(r, 32, 0);
             reseal(r);
         }},
        {"award byte 2", [](std::string& r) { r[41] = 2; }},
        {"score edited", [](std::string& r) { putIntAt(r, 28, 999999); }},
        {"check block torn", [](std::string& r) { std::fill(r.begin() + 100, r.end(), '\x55'); }},
        {"name without end", [](std::string& r) { std::fill(r.begin() + 1, r.begin() + 22, 'N'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(gProfilesPath);
        {
            auto store = openStore();
            ASSERT_TRUE(store->create("Ann"));
            store->current.score = 4000;
            store->current.level = 8;
            store->setNoLossStreak(5);
            ASSERT_TRUE(store->save(0));
            ASSERT_TRUE(store->create("Bob"));
            ASSERT_TRUE(store->select(0));
        }
        std::string record = recordBytes(0);
        c.damage(record);
        writeRecordBytes(0, record);
        std::string name = std::string(record.data() + 1, 20).c_str();

        LogCapture log;
        auto store = openStore();
        EXPECT_EQ(log.count("was damaged"), 1);
        EXPECT_EQ(store->activeIndex, 0);
        EXPECT_EQ(std::string(store->current.name), name);
        EXPECT_EQ(store->current.level, 1);
        EXPECT_EQ(store->current.score, 0);
        EXPECT_EQ(store->current.lives, 3);
        EXPECT_EQ(store->current.energy, 100);
        EXPECT_EQ(store->countAwards(), 0);
        EXPECT_EQ(store->noLossStreak(), 0);
        EXPECT_EQ(std::filesystem::file_size(gProfilesPath), 2u * RECORD);
        EXPECT_STREQ(recordBytes(1).c_str() + 1, "Bob");

        // Written back sound: the next start trusts it.
        log.clear();
        auto next = openStore();
        EXPECT_FALSE(log.contains("was damaged"));
        EXPECT_EQ(std::string(next->current.name), name);
    }
}

TEST_F(ProfileStoreTest, FailedWritesAreReportedAndKeepTheWorkingRecord)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("Ann"));
    store->current.score = 777;

    {
        FileSizeLimit full(RECORD + 20);
        EXPECT_FALSE(store->create("Bob"));
        store->current.score = 777;
        EXPECT_FALSE(store->save(1));
        EXPECT_EQ(store->current.score, 777);
    }

    EXPECT_FALSE(store->save(-1));
    EXPECT_EQ(store->current.score, 777);
}

// A create that cannot be written leaves no unsaved record in hand that the
// game's next save would write over the selected profile.
TEST_F(ProfileStoreTest, AFailedCreateLeavesTheStoreAsTheFileHoldsIt)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("Ann"));
    const std::string ann = fileBytes();
    {
        FileSizeLimit full(RECORD);
        EXPECT_FALSE(store->create("Bob"));
    }
    EXPECT_STREQ(store->current.name, "Ann");
    EXPECT_EQ(store->activeIndex, 0);
    EXPECT_EQ(store->usedCount, 1);
    EXPECT_TRUE(store->save(store->activeIndex));
    EXPECT_EQ(fileBytes(), ann);

    // With no profile before it, none is selected after it.
    std::filesystem::remove(gProfilesPath);
    store = openStore();
    {
        FileSizeLimit full(0);
        EXPECT_FALSE(store->create("Bob"));
    }
    EXPECT_EQ(store->current.name[0], 0);
    EXPECT_EQ(store->activeIndex, -1);
    EXPECT_FALSE(store->save(store->activeIndex));
    EXPECT_EQ(fileBytes(), "");
}

TEST_F(ProfileStoreTest, AFileThatCannotBeOpenedTakesNoProfile)
{
    gProfilesPath = makeScratchDir("ProfileStoreFolder");
    auto store = openStore();
    EXPECT_EQ(store->recordCount, 0);
    EXPECT_FALSE(store->create("Ann"));
    EXPECT_EQ(store->activeIndex, -1);
    EXPECT_FALSE(store->load(0));
}
