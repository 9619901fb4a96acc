#pragma once
// Whether this copy of the game may keep its files in its folder. Every
// save writes the whole profile file from what this copy holds, so two
// copies in one folder would each drop what the other saved, and they
// would write one log. The first copy to start holds a lock on the folder's
// "zelqar.lock" while it runs; the kernel drops the lock when the process
// ends, however it ends, so a copy that was killed never leaves the folder
// locked. The lock needs only read access to that file, so a lock file left
// by another user (root's run of the game) locks as well. A folder this
// user cannot write holds nothing a copy could spoil: a copy there saves
// nothing and takes no lock.

#include <string>

enum class FolderClaim {
    OURS,      // writable, and this copy's until it ends
    IN_USE,    // another copy of the game runs in it
    READ_ONLY, // this copy keeps nothing there
};

struct CFolderClaim {
    FolderClaim state = FolderClaim::OURS;
    // For READ_ONLY, why, as the player is told it: "the game's folder is
    // not writable for this user".
    std::string cause;
};

// `folder` is gBaseDir: empty for the working folder.
CFolderClaim claimGameFolder(const std::string& folder);

// What a copy says when it ends because another runs in the folder, and
// what it says once when it plays without saving, `cause` being why.
std::string folderInUseNotice(const std::string& folder);
std::string notSavingNotice(const std::string& folder, const std::string& cause);
