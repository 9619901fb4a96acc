#pragma once
// The X display that scripts/test starts (Xvfb): finding the game's window,
// closing it the way a window manager does, pressing keys through xdotool and
// taking screenshots into build/test-output/.

#include <string>
#include <vector>

namespace TestSupport {

// True when $DISPLAY names a reachable X server.
bool haveDisplay();

// Skips the calling test when no display is available.
#define REQUIRE_DISPLAY()                                                  \
    do {                                                                   \
        if (!TestSupport::haveDisplay())                                   \
            GTEST_SKIP() << "no X display; scripts/test starts one";       \
    } while (0)

// Id of a mapped top-level window titled exactly `title`; 0 when none
// appears within `timeoutMs`.
unsigned long waitForWindow(const std::string& title, int timeoutMs);

// Whether a window of that id still exists.
bool windowExists(unsigned long window);

// Sends WM_DELETE_WINDOW, as a window manager does when the user closes it.
bool closeLikeWindowManager(unsigned long window);

// xdotool: key names as xdotool spells them ("Escape", "space", "Control_L").
bool pressKey(unsigned long window, const std::string& key);
bool holdKey(unsigned long window, const std::string& key, int milliseconds);
// Presses the keys and leaves them down, or lets them up again, so that the
// test can run frames in between.
bool keysDown(unsigned long window, const std::vector<std::string>& keys);
bool keysUp(const std::vector<std::string>& keys);
bool clickAt(unsigned long window, int x, int y);
// Gives the window a new size, as a player's drag does. There is no window
// manager to keep it on the display, so it is put at the display's top
// left, where a size up to the display's stays whole.
bool resizeWindow(unsigned long window, int width, int height);

// Writes a PNG of the window to build/test-output/<name>.png; returns its path
// (empty on failure).
std::string screenshotWindow(unsigned long window, const std::string& name);

} // namespace TestSupport
