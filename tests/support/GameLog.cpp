/*
 * Follows a growing log by reading the whole file again at each look and searching on from where
 * the last found line ended.
 */
#include "tests/support/GameLog.h"
#include "tests/support/ScrambledFiles.h"

#include <cstdlib>

namespace TestSupport {

GameLog::GameLog(std::string path)
    : path(std::move(path))
{
}

std::string GameLog::waitFor(const std::string& text, int timeoutMs)
{
    // On a timeout `searchedTo` stays put, so a later call searches the same text again.
    std::string line;
    waitUntil(
        [&] {
            // The engine writes whole lines; one still being written has no
            // end yet and is looked at again.
            const std::string log = readFileBytes(path);
            const std::string::size_type at = log.find(text, searchedTo);
            const std::string::size_type end = at == std::string::npos ? at : log.find('\n', at);
            if (end == std::string::npos)
                return false;
            const std::string::size_type before = log.rfind('\n', at);
            const std::string::size_type start = before == std::string::npos ? 0 : before + 1;
            line = log.substr(start, end - start);
            // Lines passed over on the way are not searched again. With "a\nbc\n" and the text
            // "c", the line is "bc" and the next search begins at 5.
            searchedTo = end + 1;
            return true;
        },
        timeoutMs);
    return line;
}

int numberAfter(const std::string& line, const std::string& word)
{
    const std::string::size_type at = line.find(word + " ");
    if (at == std::string::npos)
        return -1;
    // "Level 2 begins" with "Level" gives 2; digits end the number, and no digits give -1.
    const char* digits = line.c_str() + at + word.size() + 1;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    return end == digits ? -1 : int(value);
}

} // namespace TestSupport
