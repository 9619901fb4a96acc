#pragma once
// Whether this copy of the game may keep its files in its folder. Every
// save writes the whole profile file from what this copy holds, so two
// copies in one folder would each drop what the other saved, and they
// would write one log. The first copy to start holds a lock on the folder's
// "zelqar.lock" while it runs; the kernel drops the lock when the process
// ends, however it ends, so a copy that was killed never leaves the folder
// locked. A folder this user cannot write holds nothing a copy could spoil:
// a copy there saves nothing and takes no lock.

#include <string>

enum class FolderClaim {
    OURS,      // writable, and this copy's until it ends
    IN_USE,    // another copy of the game runs in it
    READ_ONLY, // this user cannot write it
};

// `folder` is gBaseDir: empty for the working folder.
FolderClaim claimGameFolder(const std::string& folder);

// What a copy says when it ends because another runs in the folder, and
// what it says once when it plays without saving.
std::string folderInUseNotice(const std::string& folder);
std::string notSavingNotice(const std::string& folder);
