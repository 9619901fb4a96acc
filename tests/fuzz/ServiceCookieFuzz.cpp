// A hostile Cookie header sent to the secure server. The session it names
// is the value of a whole "zelqar_session=" pair of the header, never a
// piece of another cookie's name or value; and a header whose own pairs
// name no session names the one a later pair gives.

#include "Sessions.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

namespace {

const std::string NAME = std::string(SESSION_COOKIE) + "=";

// Whether `value` stands in `header` as the value of a pair of its own:
// after the start or a ';' and spaces, and up to a ';' or the end.
bool isWholePair(const std::string& header, const std::string& value)
{
    std::string pair = NAME + value;
    for (std::size_t at = header.find(pair); at != std::string::npos; at = header.find(pair, at + 1)) {
        std::size_t before = header.find_last_not_of(' ', at == 0 ? std::string::npos : at - 1);
        bool starts = at == 0 || before == std::string::npos || header[before] == ';';
        std::size_t end = at + pair.size();
        if (starts && (end == header.size() || header[end] == ';'))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string header = FuzzInput::text(data, size);
    std::string value = cookieValue(header, SESSION_COOKIE);
    require(value.find(';') == std::string::npos);
    if (!value.empty())
        require(isWholePair(header, value));
    else if (!isWholePair(header, ""))
        require(cookieValue(header + "; " + NAME + "0123", SESSION_COOKIE) == "0123");
    return 0;
}
