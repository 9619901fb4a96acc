#pragma once
// The CRC-32 that the central directory of a ".oz" archive declares for each
// of its members. zziplib reads that directory but hands no member's
// checksum on, so it is walked here once more, when the archive is loaded,
// the way zziplib walks it: from the end record, entry by entry.

#include <cstdint>
#include <map>
#include <string>

// By the name each member is stored under; the first entry of a name counts,
// as zziplib opens the first. Empty when the directory cannot be read.
using MemberChecksums = std::map<std::string, std::uint32_t>;

// Reads the scrambled archive open on `fd` without moving its position.
MemberChecksums readMemberChecksums(int fd);
