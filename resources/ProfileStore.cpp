#include "resources/ProfileStore.h"
#include "app/Application.h"
#include "app/PlayerNotices.h"
#include "app/TextConversion.h"
#include "resources/ProfileGuard.h"

#include <OgreLogManager.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr int NEW_GAME_LIVES = 3;
constexpr int NEW_GAME_ENERGY = 100;
constexpr int NEW_GAME_LEVEL = 1;
// A copy of a damaged file is named for it: "profiles.dat.damaged-<UTC>".
const char* const DAMAGED_COPY = "damaged";
// Damaged names the player is told of by name; the rest are counted.
constexpr std::size_t NAMES_TOLD = 3;

void logLine(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

// The name of a record's field as the player is shown it: a damaged field
// may hold anything.
std::string shownName(const char* field, std::size_t length)
{
    const std::string name = storedProfileName(std::string(field, strnlen(field, length)));
    return name.empty() ? "a profile without a readable name" : name;
}

std::string listOfNames(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < NAMES_TOLD; ++i)
        list += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > NAMES_TOLD)
        list += " and " + toString(int(names.size() - NAMES_TOLD)) + " more";
    return list;
}

void resetGameValues(CProfileRecord& record)
{
    record.score = 0;
    std::memset(record.awards, 0, sizeof record.awards);
    record.lives = NEW_GAME_LIVES;
    record.level = NEW_GAME_LEVEL;
    record.energy = NEW_GAME_ENERGY;
}

} // namespace

std::string storedProfileName(const std::string& typed)
{
    std::string printable;
    for (char c : typed)
        if (std::isprint(static_cast<unsigned char>(c)))
            printable += c;
    const std::size_t first = printable.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    std::string name = printable.substr(first, PROFILE_NAME_LENGTH);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

CProfileStore::CProfileStore()
{
    std::memset(&current, 0, sizeof current);
}

void CProfileStore::open()
{
    forgetFile();
    if (!file.open(gProfilesPath, PROFILE_RECORD_SIZE, RECORD_READ_WRITE)) {
        // What could not be read is not written over either.
        keptInMemoryBecause = file.failure();
        file.open(gProfilesPath, PROFILE_RECORD_SIZE, RECORD_IN_MEMORY);
    }
    tellSaving();
    usedCount = rescan();
}

void CProfileStore::openInMemory(const std::string& why)
{
    forgetFile();
    keptInMemoryBecause = why;
    file.open(gProfilesPath, PROFILE_RECORD_SIZE, RECORD_IN_MEMORY);
    tellSaving();
    usedCount = rescan();
}

void CProfileStore::forgetFile()
{
    keptInMemoryBecause.clear();
    repairs.clear();
    resetNames.clear();
    cutRecordFound = damageUntold = false;
    cutRecordName.clear();
}

// Every record comes through here. A name always ends inside its field; a
// named record whose values are out of range or disagree with its guard
// keeps its name and selection, restarts as a new game and is written back.
bool CProfileStore::readRecord(int index, CProfileRecord& record)
{
    CProfileRecord scratch;
    if (!file.read(index, &scratch))
        return false;
    scratch.name[PROFILE_NAME_LENGTH] = 0;
    if (scratch.name[0] != 0 && !recordIsSound(scratch)) {
        resetGameValues(scratch);
        setRecordStreak(scratch, 0);
        sealRecord(scratch);
        repairs.emplace_back(index, scratch);
        resetNames.push_back(shownName(scratch.name, PROFILE_NAME_LENGTH));
        damageUntold = true;
        logLine("Profile record " + toString(index) + " was damaged; its game was reset");
        if (!scanning)
            writeRepairs();
    }
    record = scratch;
    return true;
}

int CProfileStore::rescan()
{
    recordCount = file.count();
    currentIndex = 0;
    activeIndex = -1;
    int used = 0;
    scanning = true;
    for (int i = 0; i < recordCount; ++i) {
        CProfileRecord scratch;
        if (!readRecord(i, scratch))
            continue;
        if (scratch.active) {
            activeIndex = currentIndex = i;
            current = scratch;
        }
        if (scratch.name[0] != 0)
            ++used;
    }
    scanning = false;
    noteCutRecord();
    writeRepairs();
    return used;
}

// The bytes after the last whole record are what is left of one cut short
// (a copy broken off, an outside program). The next write leaves them out,
// so it keeps the file first.
void CProfileStore::noteCutRecord()
{
    const int left = file.size() % PROFILE_RECORD_SIZE;
    if (left == 0 || cutRecordFound)
        return;
    cutRecordFound = damageUntold = true;
    CProfileRecord cut;
    std::memset(&cut, 0, sizeof cut);
    const std::int64_t at = std::int64_t(recordCount) * PROFILE_RECORD_SIZE;
    constexpr int NAME_END = int(offsetof(CProfileRecord, name)) + PROFILE_NAME_LENGTH;
    if (left >= NAME_END && file.readAt(at, &cut, NAME_END) && cut.name[0] != 0)
        cutRecordName = shownName(cut.name, PROFILE_NAME_LENGTH);
    file.keepCopyBeforeWriting(DAMAGED_COPY);
    logLine("Profiles: the last record of " + gProfilesPath + " is cut short (" + toString(left) + " of " +
            toString(PROFILE_RECORD_SIZE) + " bytes) and cannot be read");
}

// The guard's resets reach the disk together, after the file as it was is
// kept beside it.
void CProfileStore::writeRepairs()
{
    if (!repairs.empty()) {
        std::vector<RecordChange> changes;
        for (const auto& repair : repairs)
            changes.push_back({repair.first, &repair.second});
        file.keepCopyBeforeWriting(DAMAGED_COPY);
        writeChanges(changes);
        repairs.clear();
    }
    if (damageUntold)
        tellDamage();
}

void CProfileStore::tellDamage()
{
    damageUntold = false;
    std::string told;
    if (!resetNames.empty())
        told = listOfNames(resetNames) + (resetNames.size() == 1 ? " was" : " were") + " reset to a new game";
    if (cutRecordFound) {
        told += told.empty() ? "" : "; ";
        told += (cutRecordName.empty() ? std::string("a profile") : cutRecordName) +
                ", cut short, could not be read";
    }
    gPlayerNotices.post(NoticeTopic::PROFILES, "Profiles damaged on disk: " + told);
}

bool CProfileStore::writeChanges(const std::vector<RecordChange>& changes)
{
    const bool taken = file.write(changes);
    afterWriting();
    return taken;
}

void CProfileStore::afterWriting()
{
    if (!file.copyMade().empty())
        logLine("Profiles: " + gProfilesPath + " as it was, with the damage found in it, is kept as " +
                file.copyMade());
    tellSaving();
}

// Told when it begins and when it ends, not at every write in between.
void CProfileStore::tellSaving()
{
    const std::string cause = keptInMemoryBecause.empty() ? file.failure() : keptInMemoryBecause;
    if (cause == unsaved)
        return;
    unsaved = cause;
    if (cause.empty()) {
        logLine("Profiles: " + gProfilesPath + " is written again and holds every change");
        gPlayerNotices.withdraw(NoticeTopic::SAVING);
        return;
    }
    logLine("Profiles: nothing is saved to " + gProfilesPath + ": " + cause +
            (keptInMemoryBecause.empty()
                 ? "; the profiles are kept in memory and written at the next save and as the game ends"
                 : "; the profiles are kept in memory for this run"));
    gPlayerNotices.post(NoticeTopic::SAVING, "Nothing is saved: " + cause);
}

bool CProfileStore::writeUnsaved()
{
    const bool written = file.writeKept();
    afterWriting();
    return written && keptInMemoryBecause.empty();
}

void CProfileStore::resetCurrent(bool keepName)
{
    resetGameValues(current);
    if (!keepName) {
        std::memset(current.name, 0, sizeof current.name);
        current.active = 0;
        setRecordStreak(current, 0);
    }
    sealRecord(current);
}

bool CProfileStore::isUsed(int index)
{
    CProfileRecord scratch;
    return index >= 0 && readRecord(index, scratch) && scratch.name[0] != 0;
}

bool CProfileStore::load(int index)
{
    currentIndex = index;
    return readRecord(index, current);
}

bool CProfileStore::peek(int index, CProfileRecord& record)
{
    return readRecord(index, record);
}

// The record becomes the selected one and the one selected before loses
// its mark, in one write: no moment on disk has neither or both selected.
bool CProfileStore::writeSelected(int index, CProfileRecord& chosen)
{
    chosen.active = 1;
    std::vector<RecordChange> changes = {{index, &chosen}};
    CProfileRecord previous;
    if (activeIndex != -1 && activeIndex != index && readRecord(activeIndex, previous)) {
        previous.active = 0;
        changes.push_back({activeIndex, &previous});
    }
    return writeChanges(changes);
}

bool CProfileStore::select(int index)
{
    CProfileRecord chosen;
    if (!isUsed(index) || !readRecord(index, chosen))
        return false;
    if (!writeSelected(index, chosen)) {
        // The file still has the earlier selection; so does the store.
        usedCount = rescan();
        return false;
    }
    currentIndex = activeIndex = index;
    return load(index);
}

bool CProfileStore::save(int index)
{
    currentIndex = activeIndex = index;
    sealRecord(current);
    bool taken = writeChanges({{index, &current}});
    // A refused write keeps the working record: the game's values are not
    // replaced by the older ones on disk.
    CProfileRecord kept = current;
    usedCount = rescan();
    if (!taken)
        current = kept;
    return taken;
}

bool CProfileStore::saveNewGame(int index)
{
    CProfileRecord next = current;
    resetGameValues(next);
    sealRecord(next);
    return writeChanges({{index, &next}});
}

bool CProfileStore::erase(int index)
{
    if (!isUsed(index))
        return false;
    resetCurrent(false);
    return save(index);
}

bool CProfileStore::create(const std::string& name)
{
    const std::string stored = storedProfileName(name);
    if (stored.empty())
        return false;
    int index = 0;
    while (index < recordCount && isUsed(index))
        ++index;
    resetCurrent(false);
    std::memcpy(current.name, stored.data(), stored.size());
    sealRecord(current);
    if (!writeSelected(index, current)) {
        // The new record never became the selected profile: the store goes
        // back to what the file holds, so that the next save cannot write
        // the refused record over another profile.
        std::memset(&current, 0, sizeof current);
        usedCount = rescan();
        return false;
    }
    usedCount = rescan();
    return true;
}

int CProfileStore::countAwards() const
{
    int earned = 0;
    for (std::uint8_t award : current.awards)
        if (award != 0)
            ++earned;
    return earned;
}

std::string CProfileStore::awardListText() const
{
    std::string text;
    for (int i = 0; i < PROFILE_AWARD_COUNT; ++i) {
        if (!awardConfirmed(current, i))
            continue;
        if (!text.empty())
            text += ',';
        text += toString(i);
    }
    return text;
}

int CProfileStore::noLossStreak() const
{
    return recordStreak(current);
}

void CProfileStore::setNoLossStreak(int streak)
{
    setRecordStreak(current, streak);
}

void CProfileStore::renewGuard()
{
    sealRecord(current);
}
