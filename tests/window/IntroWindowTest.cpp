// The start-up screens in the game's engine in a real window, read through
// the game's own input devices (OIS on the window) and stepped frame by
// frame, so that what xdotool sends lands between two known frames.

#include "app/Application.h"
#include "app/IntroFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "resources/ResourceSetLoader.h"
#include "tests/support/GameWindow.h"
#include "tests/support/Patience.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

namespace {

constexpr float SKIP_AFTER = 60; // ticks of a screen before a skip counts

// The intro's resource set and the world over it, with the keyboard and
// the mouse of a window called `name`, as the game has them at its start:
// the window's id, 0 when none came.
unsigned long startIntroInWindow(const std::string& name)
{
    startGameInWindow(name);
    gIntroDone = false;
    gInMenu = true;
    gResourceSetLoader->load();
    buildWorld();
    createInputSystem();
    createInputDevices();
    takeWindowMetrics();
    return waitForWindow(name, PATIENCE_MS);
}

// Frames until the intro's screen is up and its clock stands at `ticks`.
void runScreenTo(bool savingScreen, float ticks)
{
    for (int frame = 0; frame < 600; ++frame) {
        const CIntroFrameListener* intro = gIntroListener;
        if (intro && intro->planeNode && intro->savingMode == savingScreen) {
            ASSERT_FALSE(intro->finishing) << "the screen ended before its tick " << ticks;
            if (intro->clock >= ticks)
                return;
        }
        renderTicks(1);
    }
    FAIL() << "the screen did not come";
}

// A click whose press and release both reach the game before its next
// frame reads the mouse: xdotool has handed both to the display when it
// ends.
void clickBetweenFrames(unsigned long window)
{
    ASSERT_TRUE(clickAt(window, 400, 300));
}

} // namespace

// A click is one press, however quickly released: each screen ends with the
// first click after its first second, and a click within that second is not
// kept for later.
TEST(IntroWindow, AQuickClickSkipsEachScreenOnceItsFirstSecondIsUp)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/intro.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    const unsigned long window = startIntroInWindow("intro-click");
    ASSERT_NE(window, 0u);
    startWarmUp();

    for (bool savingScreen : {false, true}) {
        SCOPED_TRACE(savingScreen ? "the saving screen" : "the splash");
        ASSERT_NO_FATAL_FAILURE(runScreenTo(savingScreen, 10));
        ASSERT_NO_FATAL_FAILURE(clickBetweenFrames(window));
        ASSERT_NO_FATAL_FAILURE(runScreenTo(savingScreen, SKIP_AFTER + 1));
        ASSERT_NO_FATAL_FAILURE(clickBetweenFrames(window));
        renderTicks(1);
        EXPECT_TRUE(gIntroListener->finishing) << "the click after the first second ends the screen";
    }
    renderTicks(30); // the last fade to black, and the title's resources
    EXPECT_TRUE(gIntroDone);
}
