/*
 * Pins down the conversions between numbers and text, and how the base folder is cut from the
 * program's path.
 */
#include "app/Platform.h"
#include "app/TextConversion.h"

#include <gtest/gtest.h>

TEST(TextConversion, NumbersAndTheirTexts)
{
    EXPECT_EQ(toString(0), "0");
    EXPECT_EQ(toString(-5), "-5");
    EXPECT_EQ(toString(1234500), "1234500");
    // Reading stops at the first character that cannot continue the number; with no number at the
    // start the result is 0.
    EXPECT_EQ(parseInt("42abc"), 42);
    EXPECT_EQ(parseInt("   17"), 17);
    EXPECT_EQ(parseInt("-3,4"), -3);
    EXPECT_EQ(parseInt("x1"), 0);
    EXPECT_EQ(parseInt(""), 0);
}

TEST(BaseDirectory, IsTheProgramsFolderWithItsSeparator)
{
    EXPECT_EQ(baseDirFromProgramPath("/opt/zelqar/zelqar"), "/opt/zelqar/");
    EXPECT_EQ(baseDirFromProgramPath("game/zelqar"), "game/");
    EXPECT_EQ(baseDirFromProgramPath("zelqar"), "") << "then paths are relative to the working folder";
    EXPECT_EQ(baseDirFromProgramPath("/zelqar"), "/");
}
