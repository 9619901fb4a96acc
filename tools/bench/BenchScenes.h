#pragma once
// The benchmark's scenes: the real game in an 800 x 600 window, stepped one
// tick per frame so that every run plays the same, with every frame timed.
// A scene whose course is longer than its frames (the sweep) plays the
// ticks between its measured frames without drawing them.

#include <map>
#include <string>
#include <vector>

namespace Bench {

struct FrameTime {
    double frameMs = 0;
    double logicMs = 0; // the play state's frameStarted
    double drawMs = 0;  // then to every render queue issued: culling, shadows, draw calls
    double swapMs = 0;  // then to the frame's end: the renderer finishing the picture and showing it
    int loads = 0;      // resources the engine loaded during the frame
    int batches = 0;    // what the window's render sent to the render system
    int triangles = 0;
};

struct SceneRun {
    std::string scene;
    std::vector<FrameTime> frames;
    double cpuMs = 0;       // user and system time of the process over the frames
    double instructions = 0; // executed over the frames, when counted under callgrind
    double startupMs = 0;   // from the start of the process to its first frame
    double buildMs = 0;     // the level build, resource set included
    double titleMb = 0;     // resident sizes, memory scene only
    double firstLevelMb = 0;
    double tenLevelsMb = 0;
    std::map<int, double> queueMs; // render queue group id: its ms over the frames
};

// The scene names scripts/bench runs, in its order.
const std::vector<std::string>& sceneNames();

struct SceneOptions {
    std::string scene;
    std::string gameDir;  // the built game folder (res/, res_hud/, res_rocket/)
    std::string outPrefix; // <prefix>.csv, <prefix>.txt and <prefix>-Ogre.log
    std::string picture;  // a screenshot after the measured frames, when set
    int frames = 200;
    // What is drawn in a material whose name starts with one of these is
    // left out of the measured frames: a run beside one without them shows
    // what those things cost a frame.
    std::vector<std::string> hiddenMaterials;
};

// Runs one scene in this process; false for an unknown scene or a level
// that could not be built.
bool runScene(const SceneOptions& options, SceneRun& run);

} // namespace Bench
