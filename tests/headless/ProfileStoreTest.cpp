/*
 * Runs CProfileStore against real files in scratch folders and checks three views of the result:
 * the raw bytes on disk, the store's fields in memory, and what the log and the player notices
 * say. The fixture first points the global gProfilesPath at a file for the running test and clears
 * the global gPlayerNotices; a store opened after that works on that file. Tests then change
 * profiles through the store, or edit the bytes directly and open a new store to see how it takes
 * them. Scoped size limits, file permissions and a child process under another user stand for
 * disks that refuse to be written or read.
 */
#include "app/Application.h"
#include "app/PlayerNotices.h"
#include "resources/Md5.h"
#include "resources/ProfileGuard.h"
#include "resources/ProfileStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/Processes.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

using namespace TestSupport;

namespace {

// The size of one profile on disk, so record n starts at byte n * 160. The offsets used below
// count from the start of a record: 0 active byte, 1 to 21 name, 24 lives, 28 score, 32 energy, 36
// level, 40 to 59 awards, 60 streak.
constexpr int RECORD = 160;

// Copies the four bytes instead of casting the pointer, as a string's data need not be aligned for
// an integer. The value is read in the machine's own byte order, and the string must hold at least
// offset + 4 bytes.
std::int32_t intAt(const std::string& bytes, size_t offset)
{
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The counterpart of intAt. It leaves the rest of the record as it was, the guard included, so a
// changed value no longer agrees with the guard unless reseal follows.
void putIntAt(std::string& bytes, size_t offset, std::int32_t value)
{
    std::memcpy(&bytes[offset], &value, 4);
}

// The time as the name of a copy made `later` seconds from now gives it.
std::string utcText(int later)
{
    const std::time_t at = std::time(nullptr) + later;
    struct tm utc {};
    gmtime_r(&at, &utc);
    char text[32];
    // Gives 16 characters, such as 20300102T030405Z. Fixed width with the largest unit first makes
    // the order by name also the order by time.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// The copies kept of a damaged profile file beside it, by name.
std::vector<std::string> damagedCopies()
{
    std::vector<std::string> copies;
    const std::filesystem::path file(gProfilesPath);
    // Looks only in the profile file's own folder. The rfind with position 0 tests whether the
    // name starts with the prefix, so the profile file itself does not match.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0)
            copies.push_back(entry.path().string());
    // A directory is listed in no particular order; sorting lets two results be compared as whole
    // lists.
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Renews the guard, as the game's own save would have done.
void reseal(std::string& bytes)
{
    // Goes through a CProfileRecord because sealRecord works on the struct, not on bytes. The
    // string must hold at least one whole record, and only its first one is renewed.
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
        // A folder named after the running test keeps one test's profile file and damaged copies
        // out of another's. The file name is appended directly, so the folder's path has to end
        // with a separator.
        gProfilesPath = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name())
                        + "profiles.dat";
        // The notices are global and outlive a store, so those of an earlier test would otherwise
        // be counted in this one.
        gPlayerNotices.clear();
    }

    // A store as the game makes it at start-up.
    std::unique_ptr<CProfileStore> openStore()
    {
        // Making the store and opening it are two steps, and open works on gProfilesPath, which
        // has to be set by then. Opening creates a missing file and may also write, when it resets
        // damaged records.
        auto store = std::make_unique<CProfileStore>();
        store->open();
        return store;
    }

    // Reads the disk anew at each call, so it shows what was really written, not what a store
    // holds in memory.
    std::string fileBytes() const { return readFileBytes(gProfilesPath); }

    // A record cut short comes back shorter than 160 bytes, and an index past the end of the file
    // makes substr throw.
    std::string recordBytes(int index) const { return fileBytes().substr(size_t(index) * RECORD, RECORD); }

    void writeRecordBytes(int index, const std::string& bytes) const
    {
        // Rewrites the whole file around the one record. The replacement should be 160 bytes long,
        // or the records after it would shift.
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
    // -1 stands for no selected profile, while currentIndex rests at 0 even then, so activeIndex
    // is the one that tells whether a profile is selected.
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
    // The name field is 21 bytes: 3 for "Ann" and 18 zeros. Comparing the whole field also shows
    // that no stray bytes follow the name.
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
    // The log capture starts after the create, so it holds only what this second start reports.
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
        // The inner block closes the store before the bytes are changed from outside. Ann, Bob and
        // Cy take records 0 to 2, then Dee takes record 1, which erasing Bob has freed.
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
    // Ten bytes after three records make 490, which is three whole records and the start of a
    // fourth.
    writeFileBytes(gProfilesPath, fileBytes() + "xxxxxxxxxx");
    {
        auto store = openStore();
        // Selecting moves the active byte and so writes the file, which is what brings it from 490
        // bytes to 480. Opening alone would not have dropped the tail.
        ASSERT_TRUE(store->select(0));
        EXPECT_EQ(fileBytes().size(), 3u * RECORD) << "the partial record goes, kept in a copy";
        ASSERT_TRUE(store->create("Eve"));
    }
    std::string damaged = recordBytes(1);
    // Level 99 in Dee's record, with the guard left as it was. The store opened next resets the
    // record and writes it back, the last kind of write in the row.
    putIntAt(damaged, 36, 99);
    writeRecordBytes(1, damaged);
    openStore();

    const std::string bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 4u * RECORD);
    // The hash covers all 640 bytes, guards included, so a change to any field, to the order of
    // records or to how the guard is computed shows here. It also means that nothing written may
    // depend on the time or on chance.
    EXPECT_EQ(CMd5().md5Hex(bytes), "8173dd409d5a9f0b9d9d76fa27f4b155") << "the bytes of the in-place writer";
}

TEST_F(ProfileStoreTest, NamesAreCleanedCutAndRefusedAsRuled)
{
    struct Case {
        std::string given;
        bool accepted;
        std::string stored;
    };
    // Spaces at the front go before the cut to 20 characters, so three of them do not shorten a
    // long name. The cut can leave a space at the end, which goes too: 19 letters, a space and
    // "tuv" are cut to 20 characters and stored as 19. Control characters and bytes outside ASCII
    // are dropped wherever they stand, so both bytes of the "ö" in "Jörg" vanish. A name with
    // nothing left is refused.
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
        // Starts each case without a file, so that an accepted name lands in record 0.
        std::filesystem::remove(gProfilesPath);
        auto store = openStore();
        EXPECT_EQ(store->create(c.given), c.accepted);
        EXPECT_EQ(storedProfileName(c.given), c.stored) << "the menus refuse what the store refuses";
        if (c.accepted) {
            // Pads the expected name with zeros to the 21 bytes of the field; the longest name, at
            // 20 characters, still leaves one zero to end it.
            EXPECT_EQ(recordBytes(0).substr(1, 21), c.stored + std::string(21 - c.stored.size(), '\0'));
        } else {
            // A refused name writes no record: the file stays as empty as open made it.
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
    // Creating a profile also selects it, so the active byte has moved from One to Two.
    EXPECT_EQ(recordBytes(0)[0], 0);
    EXPECT_EQ(recordBytes(1)[0], 1);

    EXPECT_FALSE(store->erase(2));
    EXPECT_TRUE(store->erase(0));
    // A zero first byte of the name marks a free record. The file is not shortened, and Two keeps
    // its index.
    EXPECT_EQ(recordBytes(0)[1], 0);
    EXPECT_EQ(store->usedCount, 1);
    // A record that is already free is refused, just as index 2 past the end was.
    EXPECT_FALSE(store->erase(0));

    ASSERT_TRUE(store->create("Three"));
    // Three goes into the freed record 0, so the file stays at 320 bytes instead of growing to
    // 480.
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
    // Two is still in record 1 but does not take over the selection; a profile has to be selected
    // again explicitly.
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
    // An index past the end is refused and the selection stays: the save below still goes to
    // record 0.
    EXPECT_FALSE(store->select(5));

    // These changes touch only the working record in memory; they reach the file when save writes
    // it to the given index.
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
    // With true, the name, the active byte and the streak stay while score, level, lives, energy
    // and awards return to their starting values. With false, the name, the active byte and the
    // streak go as well.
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
    // Sets the award bytes directly, without renewing the guard. countAwards counts the bytes as
    // they are and finds 3, while the list stays empty until renewGuard takes them in. Award 7,
    // set after that, is missing from the list for the same reason.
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
    // Two was created last and is active already, so now both records claim to be selected. The
    // store settles on record 1.
    first[0] = 1;
    writeFileBytes(gProfilesPath, first + second);
    auto store = openStore();
    EXPECT_EQ(store->activeIndex, 1);
    EXPECT_STREQ(store->current.name, "Two");

    // 170 bytes hold one whole record, so the count is 1 and the next profile goes to index 1,
    // over the ten leftover bytes.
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
    // The modification time is compared as well as the bytes, since writing the same bytes back
    // would leave the content equal but change the time.
    struct stat was {};
    ::stat(gProfilesPath.c_str(), &was);
    auto store = openStore();
    CProfileRecord record;
    EXPECT_TRUE(store->isUsed(0));
    // Unlike select, load leaves the active byte where it is: record 1 stays the active one in the
    // file although record 0 is now the working record.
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
// sound, and one line says so; the file as it was is kept beside it first,
// and the player is told whose game was reset.
TEST_F(ProfileStoreTest, DamagedRecordsRestartTheirGameAndAreWrittenBackAfterTheFileIsKept)
{
    struct Case {
        const char* what;
        void (*damage)(std::string& record);
    };
    // Most cases change a value and leave the guard stale. The fills go further: one overwrites
    // bytes 100 to 159, the other all 21 bytes of the name, so that no zero ends it.
    const Case cases[] = {
        {"level 0", [](std::string& r) { putIntAt(r, 36, 0); }},
        {"level 51", [](std::string& r) { putIntAt(r, 36, 51); }},
        {"no lives", [](std::string& r) { putIntAt(r, 24, 0); }},
        {"energy 150", [](std::string& r) { putIntAt(r, 32, 150); }},
        {"energy 0, guard renewed", [](std::string& r) {
             // The guard is renewed after the edit and so agrees with it. Only the value itself,
             // an energy of 0, can give this record away.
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
        // Copies of the case before would be counted with those of this one, and exactly one is
        // expected below.
        for (const std::string& copy : damagedCopies())
            std::filesystem::remove(copy);
        std::filesystem::remove(gProfilesPath);
        gPlayerNotices.clear();
        {
            auto store = openStore();
            ASSERT_TRUE(store->create("Ann"));
            store->current.score = 4000;
            store->current.level = 8;
            store->setNoLossStreak(5);
            ASSERT_TRUE(store->save(0));
            ASSERT_TRUE(store->create("Bob"));
            // Ann is selected again so that the record about to be damaged is the one the next
            // start loads. Bob's record stays sound, to show that a reset leaves its neighbour
            // alone.
            ASSERT_TRUE(store->select(0));
        }
        std::string record = recordBytes(0);
        c.damage(record);
        writeRecordBytes(0, record);
        const std::string damaged = fileBytes();
        // Going through c_str cuts the name at its first zero: "Ann" in most cases, and twenty N's
        // when the name has no end.
        std::string name = std::string(record.data() + 1, 20).c_str();

        LogCapture log;
        auto store = openStore();
        EXPECT_EQ(log.count("was damaged"), 1);
        const std::vector<std::string> copies = damagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        // The copy equals the file with the damage still in it, so it was made before the reset
        // was written back.
        EXPECT_EQ(readFileBytes(copies[0]), damaged);
        EXPECT_EQ(log.count("is kept as " + copies[0]), 1);
        EXPECT_EQ(gPlayerNotices.lines(),
                  std::vector<std::string>{"Profiles damaged on disk: " + name + " was reset to a new game"});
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

        // Written back sound: the next start trusts it, and keeps no copy.
        log.clear();
        auto next = openStore();
        EXPECT_FALSE(log.contains("was damaged"));
        EXPECT_EQ(std::string(next->current.name), name);
        // The same list as before: a start that finds nothing damaged adds no copy.
        EXPECT_EQ(damagedCopies(), copies);
    }
}

// A file cut short (three records cut to 250 bytes) is kept before the next
// write drops what is left of the cut record, and one of random bytes
// before the guard's resets are written; a disk that refuses the copy gets
// nothing written over the file until it takes the copy. An earlier copy
// is never written over. The records stay 160 bytes, with no header.
TEST_F(ProfileStoreTest, ACutOrGarbledFileIsKeptWholeBeforeAnythingIsWrittenOverIt)
{
    {
        auto store = openStore();
        for (const char* name : {"Ann", "Bob", "Cy"})
            ASSERT_TRUE(store->create(name));
    }
    // 250 bytes hold all of Ann's record and the first 90 bytes of Bob's. Bob's name lies within
    // those 90 and can still be told to the player; nothing of Cy is left.
    const std::string cut = fileBytes().substr(0, 250);
    writeFileBytes(gProfilesPath, cut);
    LogCapture log;
    auto store = openStore();
    EXPECT_EQ(store->usedCount, 1);
    EXPECT_TRUE(damagedCopies().empty()) << "nothing is written over it yet";
    EXPECT_EQ(gPlayerNotices.lines(),
              std::vector<std::string>{"Profiles damaged on disk: Bob, cut short, could not be read"});
    {
        // 100 bytes are too few even for the copy of 250. The create still succeeds, as Dee is
        // held in memory, but the file must stay untouched as long as no copy of it exists.
        FileSizeLimit full(100);
        ASSERT_TRUE(store->create("Dee"));
    }
    EXPECT_EQ(fileBytes(), cut) << "no copy, no write";
    EXPECT_EQ(store->unsavedCause(),
              "profiles.dat could not be copied aside before it is written over (File too large)");
    EXPECT_TRUE(store->writeUnsaved());
    std::vector<std::string> copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFileBytes(copies[0]), cut);
    EXPECT_EQ(log.count("is kept as " + copies[0]), 1);
    // Ann and Dee: the new profile takes index 1, where the cut record of Bob began.
    EXPECT_EQ(fileBytes().size(), 2u * RECORD);
    EXPECT_STREQ(recordBytes(1).c_str() + 1, "Dee");

    // 4000 bytes are exactly 25 records, so no part of a record is left over and the file keeps
    // its size. The fixed seed gives the same bytes on every run.
    std::string garbage(4000, '\0');
    std::mt19937 random(38);
    for (char& byte : garbage)
        byte = char(random());
    writeFileBytes(gProfilesPath, garbage);
    const std::string prefix = gProfilesPath + ".damaged-";
    // Takes the names of this second and the next, so that a copy made within either has to find
    // another name even if the clock moves on meanwhile.
    const std::vector<std::string> earlier = {prefix + utcText(0), prefix + utcText(1)};
    for (const std::string& taken : earlier)
        writeFileBytes(taken, "earlier");
    int named = 0;
    // Counts the records whose name has a nonzero first byte, the ones in use. A reset keeps the
    // name, so the store must arrive at the same number.
    for (std::size_t at = 0; at < garbage.size(); at += RECORD)
        named += garbage[at + 1] != 0;
    gPlayerNotices.clear();
    store = openStore();
    EXPECT_EQ(store->usedCount, named);
    EXPECT_EQ(fileBytes().size(), garbage.size()) << "reset in place";
    for (const std::string& taken : earlier)
        EXPECT_EQ(readFileBytes(taken), "earlier");
    std::vector<std::string> made;
    // Leaves out the copy of the cut file and the two placed by hand; what remains was made by
    // this start.
    for (const std::string& copy : damagedCopies())
        if (copy != copies[0] && copy != earlier[0] && copy != earlier[1])
            made.push_back(copy);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(readFileBytes(made[0]), garbage);
    ASSERT_EQ(gPlayerNotices.lines().size(), 1u);
    const std::string told = gPlayerNotices.lines()[0];
    EXPECT_EQ(told.rfind("Profiles damaged on disk: ", 0), 0u) << told;
    // The notice gives three names and only counts the others: with 25 records in use it would end
    // in "and 22 more".
    EXPECT_NE(told.find(" and " + std::to_string(named - 3) + " more were reset to a new game"), std::string::npos)
        << told;
}

// A full disk, or one that fills in play: what the player makes and plays
// is kept in memory as on the disk, the player is told that nothing is
// saved and why, and the next write once the disk takes it again writes
// everything, the working record as the game left it.
TEST_F(ProfileStoreTest, WritesTheDiskRefusesAreKeptAndGoWithTheNextOne)
{
    auto store = openStore();
    ASSERT_TRUE(store->create("Ann"));
    const std::string ann = fileBytes();
    const std::string told = "Nothing is saved: profiles.dat could not be written (File too large)";
    {
        // 180 bytes have room for Ann's 160 but not for two records at 320, so each write in this
        // block fails while the calls still return true.
        FileSizeLimit full(RECORD + 20);
        EXPECT_TRUE(store->create("Bob"));
        EXPECT_EQ(store->usedCount, 2);
        EXPECT_EQ(store->activeIndex, 1);
        EXPECT_TRUE(store->select(0));
        store->current.score = 777;
        EXPECT_TRUE(store->save(store->activeIndex));
        EXPECT_EQ(store->current.score, 777);
    }
    EXPECT_EQ(store->unsavedCause(), "profiles.dat could not be written (File too large)");
    // The create, the select and the save were all refused, yet the notice stands there once.
    EXPECT_EQ(gPlayerNotices.lines(), std::vector<std::string>{told});
    EXPECT_EQ(fileBytes(), ann) << "the disk holds what it took";
    // A second store sees only the disk, where Bob has not arrived.
    EXPECT_EQ(openStore()->usedCount, 1);

    EXPECT_FALSE(store->save(-1)) << "no profile to save into";
    EXPECT_EQ(store->current.score, 777);
    // Saves record 0, yet Bob's record, still waiting in memory, is written with it. The notice
    // that nothing is saved is then withdrawn.
    ASSERT_TRUE(store->save(store->activeIndex));
    EXPECT_TRUE(store->saving());
    EXPECT_TRUE(gPlayerNotices.lines().empty());
    auto again = openStore();
    EXPECT_EQ(again->usedCount, 2);
    EXPECT_EQ(again->activeIndex, 0);
    EXPECT_EQ(again->current.score, 777);

    // With no profile before it, the first is selected in memory, and
    // written as the game ends.
    std::filesystem::remove(gProfilesPath);
    store = openStore();
    {
        FileSizeLimit full(0);
        EXPECT_TRUE(store->create("Cy"));
        // With a limit of 0 bytes nothing can be written, so the profile waits in memory and the
        // file stays empty as open made it.
        EXPECT_FALSE(store->writeUnsaved());
    }
    EXPECT_EQ(store->activeIndex, 0);
    EXPECT_EQ(fileBytes(), "");
    EXPECT_TRUE(store->writeUnsaved());
    EXPECT_STREQ(openStore()->current.name, "Cy");
}

// A folder where the file should be, or a file this user may not read: the
// store starts empty in memory, takes profiles there, and never writes over
// what it could not read.
TEST_F(ProfileStoreTest, AFileThatCannotBeOpenedIsKeptInMemoryAndNeverWrittenOver)
{
    gProfilesPath = makeScratchDir("ProfileStoreFolder") + "profiles.dat";
    // The entry inside makes the folder non-empty, so it could be neither removed as an empty one
    // nor replaced without the loss being seen.
    std::filesystem::create_directories(gProfilesPath + "/kept");
    auto store = openStore();
    EXPECT_EQ(store->recordCount, 0);
    EXPECT_TRUE(store->create("Ann"));
    EXPECT_EQ(store->activeIndex, 0);
    EXPECT_TRUE(store->load(0));
    EXPECT_STREQ(store->current.name, "Ann");
    EXPECT_EQ(store->unsavedCause(), "profiles.dat cannot be opened (Is a directory)");
    EXPECT_FALSE(store->writeUnsaved());
    EXPECT_TRUE(std::filesystem::exists(gProfilesPath + "/kept")) << "the folder is left as it is";

    gProfilesPath = makeScratchDir("ProfileStoreUnreadable") + "profiles.dat";
    writeFileBytes(gProfilesPath, std::string(2 * RECORD, 'u'));
    // Replaces all the permissions with write for the owner, so that opening the file for reading
    // is refused to a user whom permissions bind.
    std::filesystem::permissions(gProfilesPath, std::filesystem::perms::owner_write);
    const std::string folder = gProfilesPath.substr(0, gProfilesPath.rfind('/'));
    // Everyone may write in the folder, so the child could put a new file over the old one by
    // renaming. That the bytes survive is therefore up to the store, not to the permissions.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    // Root is not held back by file permissions, so the test runs as another user, in a child
    // process that leaves this one as it is. The child reports by its exit status: 0 for passed, 1
    // for failed, 2 when it could not take on such a user or reach the folder.
    int ended = inChildProcess([&] {
        if (!becomeBoundUser() || access(folder.c_str(), W_OK | X_OK) != 0)
            _exit(2);
        CProfileStore unreadable;
        unreadable.open();
        // The order matters: save(0) needs the record that create has just made in memory. Both
        // succeed there, and only writeUnsaved has to fail.
        bool kept = unreadable.recordCount == 0 && unreadable.create("Bob") && unreadable.save(0) &&
                    !unreadable.writeUnsaved() &&
                    unreadable.unsavedCause() == "profiles.dat cannot be opened (Permission denied)";
        _exit(kept ? 0 : 1);
    });
    if (ended == 2)
        GTEST_SKIP() << "cannot become a user whom file permissions bind and who reaches " << folder;
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(readFileBytes(gProfilesPath), std::string(2 * RECORD, 'u'));
}
