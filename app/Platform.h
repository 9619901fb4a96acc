#pragma once
// The few operating-system calls the game makes, kept in one place.

#include <string>

// The folder part of a program path, up to and including its last '/';
// empty when the path has no separator (files are then found relative to
// the working directory).
std::string baseDirFromProgramPath(const std::string& programPath);

// The running executable's own path (from /proc/self/exe); `fallback` when
// the system cannot tell.
std::string executablePath(const std::string& fallback);

// Opens a web page in the user's browser with xdg-open, started directly
// (no shell sees the address). Failures are ignored: the game goes on.
void openUrl(const std::string& url);

// Whether Caps Lock, Num Lock and Scroll Lock are toggled on, as the X
// server's keyboard indicators show it; all off without a display.
struct LockKeyState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};
LockKeyState lockKeyState();

// Freed large blocks (archive members, decoded pictures, a level's vertex
// data) go straight back to the system. Left to itself the C library raises
// its threshold for that after the first such block is freed; a level
// build's buffers then land in the heap, and the heap stays as large as the
// largest build has made it, scattered with small blocks still in use.
void returnLargeBlocksWhenFreed();
