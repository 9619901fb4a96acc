#pragma once
// The few operating-system calls the game makes, kept in one place.

#include <string>
#include <vector>

// The folder part of a program path, up to and including its last '/';
// empty when the path has no separator (files are then found relative to
// the working directory).
std::string baseDirFromProgramPath(const std::string& programPath);

// The running executable's own path (from /proc/self/exe); `fallback` when
// the system cannot tell.
std::string executablePath(const std::string& fallback);

// Hands a web page to the user's browser through xdg-open, started
// directly (no shell sees the address); the game never waits for it. False,
// with the system's error number in `error`, when xdg-open could not be
// started.
bool openUrl(const std::string& url, int& error);

// A page whose xdg-open ended without opening it, and its exit status (128
// + the signal's number when a signal ended it).
struct CFailedOpening {
    std::string url;
    int status;
};

// Takes every xdg-open that has ended since the last call, without waiting
// for any other; returns those that failed.
std::vector<CFailedOpening> endedUrlOpeningsThatFailed();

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
