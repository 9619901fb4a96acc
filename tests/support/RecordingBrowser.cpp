/*
 * A shell script put first on PATH appends its arguments to a file, and a polling reader waits
 * until that file holds enough newlines.
 */
#include "tests/support/RecordingBrowser.h"
#include "tests/support/Patience.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace TestSupport {

void useRecordingBrowser(const std::string& dir)
{
    const std::string script = dir + "bin/xdg-open";
    std::filesystem::create_directories(dir + "bin");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << dir << "opened'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", (dir + "bin:" + std::getenv("PATH")).c_str(), 1);
}

std::string openedPages(const std::string& dir, int lines)
{
    std::string text;
    waitUntil([&] {
        std::ifstream in(dir + "opened");
        // Read afresh each round; a file that is not there yet gives an empty text and so zero
        // lines.
        text.assign(std::istreambuf_iterator<char>(in), {});
        return std::count(text.begin(), text.end(), '\n') >= lines;
    });
    return text;
}

} // namespace TestSupport
