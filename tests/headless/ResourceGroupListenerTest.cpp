/*
 * Checks the running totals that the listener prints as scripts and resources are announced and
 * finished.
 */
#include "resources/ResourceGroupListener.h"

#include <gtest/gtest.h>

TEST(ResourceGroupListener, CountsAnnouncedAndFinishedItems)
{
    CResourceGroupListener listener;
    ::testing::internal::CaptureStdout();
    listener.resourceGroupScriptingStarted("Common", 3);
    listener.scriptParseEnded("common.material", false);
    listener.resourceGroupPrepareStarted("Common", 12);
    listener.resourceGroupLoadEnded("Common");
    // Scripts and resources share one total: 3 + 12 = 15. The parsed script counts as one loaded.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "2 - totalToLoad:3\n4 - totalLoaded:1\n1 - totalToLoad:15\n"
              "7 - resouceGroupLoad ended: Common\n");
}
