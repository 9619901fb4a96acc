#include "tests/support/Patience.h"
#include "tests/support/WindowedOgre.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

// The GL render system opens a window on the test display and draws.
TEST(WindowSmoke, OpensWindowAndWritesScreenshot)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("WindowSmoke");
    EXPECT_NE(waitForWindow("WindowSmoke", PATIENCE_MS), 0u);
    std::string path = ogre.screenshot("window-smoke");
    EXPECT_TRUE(std::filesystem::exists(path));
}
