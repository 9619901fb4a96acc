#pragma once
// Writes one ".oz" archive: a flat zip (deflated members, fixed time stamps
// and attributes, the given member order) of which every byte is then
// XORed with the game's resource key.

#include <string>
#include <utility>
#include <vector>

using MemberList = std::vector<std::pair<std::string, const std::string*>>;

// Throws std::runtime_error when libzip or the file system refuses.
void writeScrambledZip(const std::string& path, const MemberList& members);
