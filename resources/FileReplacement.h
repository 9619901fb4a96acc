#pragma once
// Replacing a file whole, so that a crash, a power loss or a failing disk
// never leaves it half written: the new bytes go to a file beside it and
// reach the disk, that file is renamed over the old one in one step, and the
// folder's entry is flushed too. Until the rename the old file stands whole,
// after it the new one.

#include <functional>
#include <string>

// The steps of one replacement, in order.
enum class ReplaceStep { WRITE, FLUSH, RENAME, FOLDER_FLUSH };

// Asked before each step when set; false fails the replacement there as the
// disk would. Tests stop or end a replacement at a chosen step with it.
extern std::function<bool(ReplaceStep)> gReplaceStepHook;

// Made in place of fsync for both flushes of a replacement when set, on the
// new file's descriptor and then on its folder's: tests record which file
// each flush reached, or fail it as a disk would.
extern std::function<int(int fd)> gFlushHook;

// The file a replacement of `path` writes first. Outside a replacement it
// exists only after a crash, and its bytes are never taken for the file's.
std::string replacementPath(const std::string& path);

// Makes `bytes` the whole content of `path`, keeping its permissions. False
// when a step failed, with the system's error number of that step in
// `error` (0 after a success): `path` then holds what it held before, or,
// when only the folder's flush failed, the new bytes not yet known to be on
// the disk.
bool replaceFile(const std::string& path, const std::string& bytes, int* error = nullptr);
