#pragma once
// The player profiles in "profiles.dat": one 160-byte record each, one of
// them flagged as the selected (active) profile, and a working copy of one
// record that the rest of the game reads and changes directly.
//
// Nothing a player makes is lost to the disk: a file that cannot be opened
// or written leaves the profiles in memory, where they are chosen, made and
// played as on the disk, and every later write tries the disk again with
// all of them. The player is told that nothing is saved, and why, for as
// long as that holds. A damaged file is never written over before it is
// copied whole beside itself: the guard resets what it cannot trust, and
// the player is told which profiles that was.

#include "resources/ProfileRecord.h"
#include "resources/RecordFile.h"

#include <string>
#include <utility>
#include <vector>

// The name a profile keeps of what was typed: its printable characters
// without the spaces before and after, at most PROFILE_NAME_LENGTH of them.
// Names are shown in the menus and sent to the hiscore table. Empty when
// nothing is left, and then the name is refused.
std::string storedProfileName(const std::string& typed);

class CProfileStore {
public:
    CProfileStore();

    // Opens gProfilesPath, creating it empty when missing. One that cannot
    // be opened (a folder, a file this user may not read) is neither read
    // nor written over: the store starts empty, in memory.
    void open();
    // For a folder this copy may not write: the file is read once and every
    // change lasts for this run only; `why` is what the player is told.
    void openInMemory(const std::string& why);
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

    // Why the disk does not hold the profiles as this store does, as the
    // player is told it; empty while it does.
    const std::string& unsavedCause() const { return unsaved; }
    bool saving() const { return unsaved.empty(); }
    // Tries the disk once more with what it lacks; the game calls it as it
    // ends. True when the disk holds everything.
    bool writeUnsaved();

    int usedCount = 0;
    int recordCount = 0;
    int currentIndex = 0;
    int activeIndex = -1;
    CProfileRecord current;
    CRecordFile file;

private:
    bool readRecord(int index, CProfileRecord& record);
    bool writeSelected(int index, CProfileRecord& chosen);
    bool writeChanges(const std::vector<RecordChange>& changes);
    void afterWriting();
    void forgetFile();
    void noteCutRecord();
    void writeRepairs();
    void tellDamage();
    void tellSaving();

    std::string keptInMemoryBecause; // the store was opened in memory
    std::string unsaved;
    // Damaged records reset since the last write, and the profiles the
    // player was told of.
    std::vector<std::pair<int, CProfileRecord>> repairs;
    std::vector<std::string> resetNames;
    bool cutRecordFound = false;
    std::string cutRecordName;
    bool damageUntold = false;
    bool scanning = false;
};
