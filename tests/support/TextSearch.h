#pragma once
// Counting what a log, an output or a page says.

#include <string>

namespace TestSupport {

// How often `part` stands in `text`, overlapping occurrences too.
inline int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace TestSupport
