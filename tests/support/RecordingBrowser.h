#pragma once
// A stand-in web browser for the tests of the pages the game opens.

#include <string>

namespace TestSupport {

// Puts a stand-in xdg-open first on PATH; it writes each address it is
// asked to open to the file `dir`"opened", one a line.
void useRecordingBrowser(const std::string& dir);

// What the stand-in was asked to open, once it has written `lines` lines
// (it runs as a process of its own) or five seconds have passed.
std::string openedPages(const std::string& dir, int lines);

} // namespace TestSupport
