// The service's text helpers on the bytes a hostile address can carry.

#include "ServiceText.h"

#include <gtest/gtest.h>

namespace {

const std::string R = "\xEF\xBF\xBD"; // U+FFFD

struct TextCase {
    std::string text;
    std::string visible;
};

} // namespace

// A decoded page address may hold any bytes: what is no character, or a
// control character, shows as U+FFFD, one for each longest start of a
// character, and every character is kept as it was.
TEST(ServiceText, VisibleTextReplacesWhatCannotBeShown)
{
    const TextCase cases[] = {
        {"", ""},
        {"Ann &Bo~", "Ann &Bo~"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
        // The characters at the ends of each length's range, and those
        // beside the surrogates.
        {"\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"\xFF\xFE" + std::string(1, '\0') + "Ann", R + R + R + "Ann"},
        {"a\tb\x1F\x7F", "a" + R + "b" + R + R},
        {"\x80\xBF", R + R},
        // Overlong forms of '/' and of NUL.
        {"\xC0\xAF\xC1\xBF", R + R + R + R},
        {"\xE0\x80\xAF", R + R + R},
        {"\xF0\x80\x80\x80", R + R + R + R},
        // Surrogates, and code points past U+10FFFF.
        {"\xED\xA0\x80\xED\xBF\xBF", R + R + R + R + R + R},
        {"\xF4\x90\x80\x80\xF5\x80", R + R + R + R + R + R},
        // A character cut short, within the text and at its end.
        {"\xE2\x82" "A\xF0\x9F\x98 B", R + "A" + R + " B"},
        {"Ann\xE2\x82", "Ann" + R},
        {"Ann\xF0\x9F\x98", "Ann" + R},
        {"Ann\xC3", "Ann" + R},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(visibleText(c.text), c.visible) << ::testing::PrintToString(c.text);
}
