#pragma once
// The identifier this installation sends to the online service: 32
// lowercase hexadecimal characters, drawn once from the system's random
// source and kept in "install.id" beside the program.

#include <string>

constexpr int INSTALLATION_ID_LENGTH = 32;

// True for exactly 32 lowercase hexadecimal characters.
bool isInstallationId(const std::string& text);

// Reads the identifier from `path` into gInstallationId, or draws a new one
// and writes it there when the file is missing or does not hold one. When
// no random bytes can be had, gInstallationId stays empty (online requests
// that need it are then not made).
void loadInstallationId(const std::string& path);
