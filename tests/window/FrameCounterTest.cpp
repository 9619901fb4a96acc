// The benchmark's picture counter against the engine's own frames: the run
// beside a peer counts both games' frames with it, so it must count each
// frame the engine draws once, neither merging two nor splitting one.

#include "tests/support/Patience.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowedOgre.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

using namespace TestSupport;

namespace {

constexpr int FRAMES = 15;
// Frames far enough apart that even a loaded machine wakes the counter
// between two of them, drawn once the counter says it counts, inside a
// counting window that ends well after the last.
constexpr auto FRAME_GAP = std::chrono::milliseconds(100);
constexpr const char* COUNTING_SECONDS = "8";

} // namespace

TEST(FrameCounter, CountsEachFrameTheEngineDrawsOnce)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("FrameCounter");
    unsigned long window = waitForWindow("FrameCounter", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    ogre.renderFrames(2); // the window's first pictures, before the count
    const std::string ready = testOutputPath("frame-counter-ready");
    std::filesystem::remove(ready);
    auto counted = std::async(std::launch::async, [window, ready] {
        std::string output;
        int status = runProgram(
            {ZELQAR_FRAME_COUNTER, "--ready-file", ready, std::to_string(window), COUNTING_SECONDS}, &output);
        return status == 0 ? output : "failed";
    });
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); })) << "the counter never began";
    for (int i = 0; i < FRAMES; ++i) {
        ogre.renderFrames(1);
        std::this_thread::sleep_for(FRAME_GAP);
    }
    EXPECT_EQ(counted.get(), std::to_string(FRAMES) + "\n");
}
