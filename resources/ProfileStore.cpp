#include "resources/ProfileStore.h"
#include "app/Application.h"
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

void CProfileStore::open(RecordFileAccess access)
{
    file.open(gProfilesPath, PROFILE_RECORD_SIZE, access);
    usedCount = rescan();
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
        file.write(index, &scratch);
        Ogre::LogManager::getSingleton().logMessage(
            "Profile record " + toString(index) + " was damaged; its game was reset",
            Ogre::LML_NORMAL);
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
    return used;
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
    return file.write(changes);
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
    bool written = file.write(index, &current);
    // A failed write keeps the working record: the game's values are not
    // replaced by the older ones on disk.
    CProfileRecord kept = current;
    usedCount = rescan();
    if (!written)
        current = kept;
    return written;
}

bool CProfileStore::saveNewGame(int index)
{
    CProfileRecord next = current;
    resetGameValues(next);
    sealRecord(next);
    return file.write(index, &next);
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
        // the unsaved record over another profile.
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
