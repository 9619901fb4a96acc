#pragma once
// The player profiles in "profiles.dat": one 160-byte record each, one of
// them flagged as the selected (active) profile, and a working copy of one
// record that the rest of the game reads and changes directly.

#include "resources/ProfileRecord.h"
#include "resources/RecordFile.h"

#include <string>

// The name a profile keeps of what was typed: its printable characters
// without the spaces before and after, at most PROFILE_NAME_LENGTH of them.
// Names are shown in the menus and sent to the hiscore table. Empty when
// nothing is left, and then the name is refused.
std::string storedProfileName(const std::string& typed);

class CProfileStore {
public:
    CProfileStore();

    // Opens gProfilesPath, creating it empty when missing; kept in memory
    // (RECORD_IN_MEMORY), every change lasts for this run only.
    void open(RecordFileAccess access = RECORD_READ_WRITE);
    int rescan();
    // Prepares `current` for a new game. Keeping the name also keeps the
    // no-loss streak, which carries over from game to game.
    void resetCurrent(bool keepName);
    bool isUsed(int index);
    bool load(int index);
    // Reads a record without touching `current` or the indices.
    bool peek(int index, CProfileRecord& record);
    bool select(int index);
    bool save(int index);
    // Writes record `index` as resetCurrent(true) would make `current`,
    // while `current` itself stays as it is.
    bool saveNewGame(int index);
    bool erase(int index);
    bool create(const std::string& name);
    int countAwards() const;
    // The earned awards of `current` that the guard confirms, e.g. "0,3,5".
    std::string awardListText() const;

    // The no-loss streak of `current`.
    int noLossStreak() const;
    void setNoLossStreak(int streak);
    // To be called after the game changes values of `current`; `save`
    // renews the guard itself before it writes.
    void renewGuard();

    int usedCount = 0;
    int recordCount = 0;
    int currentIndex = 0;
    int activeIndex = -1;
    CProfileRecord current;
    CRecordFile file;

private:
    bool readRecord(int index, CProfileRecord& record);
    bool writeSelected(int index, CProfileRecord& chosen);
};
