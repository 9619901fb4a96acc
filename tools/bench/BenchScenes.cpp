#include "tools/bench/BenchScenes.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "menu/MainMenu.h"
#include "objects/Explosion.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Bench {

namespace {

using Clock = std::chrono::steady_clock;

// Every scene steps the game by exactly one tick per frame.
constexpr float TICK_SECONDS = 1.0f / 60;
// The level intro's camera sweep, stepped without drawing but for its last
// ticks: the measured frames show the play view, and the engine has drawn
// it before, as it has in the game after the warm-up and the intro.
constexpr int INTRO_TICKS = 260;
constexpr int DRAWN_INTRO_TICKS = 10;
constexpr int WARM_UP_FRAMES = 20;
constexpr int TITLE_FRAMES = 40;
constexpr int FRAMES_PER_BUILT_LEVEL = 30;
constexpr int LEVEL_BUILDS = 10;
constexpr float STORM_DEPTH = 500;
// The picture is taken at the same tick of play whatever the frame count.
constexpr int PICTURE_FRAME = 100;

const Clock::time_point gProcessStart = Clock::now();

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts what the engine logs as it loads a resource: a load in the middle
// of play is what makes a long frame there.
class CLoadCounter : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override
    {
        if (message.find(": Loading") != std::string::npos || message.find("Mesh: Loading") == 0)
            ++loads;
    }
    int loads = 0;
};

CLoadCounter gLoadCounter;

// Forwards to the play state and times its frameStarted.
class CTimedPlayListener : public Ogre::FrameListener {
public:
    bool frameStarted(const Ogre::FrameEvent& event) override
    {
        Clock::time_point start = Clock::now();
        bool goOn = gPlayListener->frameStarted(event);
        lastLogicMs = msSince(start);
        return goOn;
    }
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override
    {
        return gPlayListener->frameRenderingQueued(event);
    }
    bool frameEnded(const Ogre::FrameEvent& event) override { return gPlayListener->frameEnded(event); }
    double lastLogicMs = 0;
};

CTimedPlayListener gTimedPlay;

void openWindow(const SceneOptions& options)
{
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog(options.outPrefix + "-Ogre.log", true, false)->addListener(&gLoadCounter);
    gRoot = new Ogre::Root("", "", "");
    loadPlugins();
    gOverlaySystem = new Ogre::OverlaySystem();
    gRoot->setRenderSystem(gRoot->getAvailableRenderers().front());
    gRoot->initialise(false);
    gWindow = gRoot->createRenderWindow("Zelqar", 800, 600, false);
    OgreBites::WindowEventUtilities::_addRenderWindow(gWindow);
    takeWindowSize();
}

// The game's own start-up without input devices, sound or version check:
// nothing from outside steers a scene.
void startGame(const SceneOptions& options)
{
    gBaseDir = options.gameDir + "/";
    openWindow(options);
    addUserInterfaceLocation();
    registerArchiveType();
    addCommonLocations();
    gResourceSetLoader = new CResourceSetLoader;
    std::filesystem::remove(options.outPrefix + "-profiles.dat");
    gProfilesPath = options.outPrefix + "-profiles.dat";
    gProfileStore = new CProfileStore;
    gProfileStore->open();
    gProfileStore->create("bench");
    gIntroDone = true;
    gInMenu = true;
    gMenuMode = MENU_TITLE;
    gResourceSetLoader->load();
    buildWorld();
}

FrameTime renderFrame()
{
    int loadsBefore = gLoadCounter.loads;
    gTimedPlay.lastLogicMs = 0;
    Clock::time_point start = Clock::now();
    OgreBites::WindowEventUtilities::messagePump();
    gRoot->renderOneFrame(TICK_SECONDS);
    FrameTime frame;
    frame.frameMs = msSince(start);
    frame.logicMs = gTimedPlay.lastLogicMs;
    frame.loads = gLoadCounter.loads - loadsBefore;
    return frame;
}

void renderFrames(int count)
{
    for (int i = 0; i < count; ++i)
        renderFrame();
}

// A level as the loader builds it for the active profile; false when it
// could not be built.
bool buildLevel(int level, SceneRun& run)
{
    gProfileStore->current.level = level;
    gProfileStore->current.lives = 9;
    gProfileStore->current.energy = 100;
    gInMenu = false;
    gInGame = true;
    gKeyboardControl = true;
    gResourceSetLoader->downloadFailed = false;
    Clock::time_point start = Clock::now();
    startLevel();
    run.buildMs = msSince(start);
    if (gResourceSetLoader->downloadFailed) {
        std::fprintf(stderr, "bench: level %d was not built (is the online service running?)\n", level);
        return false;
    }
    return true;
}

// The warm-up draws the level with nothing moving; the intro then runs.
void playIntro()
{
    renderFrames(WARM_UP_FRAMES);
    gPaused = false;
    Ogre::FrameEvent tick{TICK_SECONDS, TICK_SECONDS};
    for (int i = 0; i < INTRO_TICKS - DRAWN_INTRO_TICKS; ++i)
        gPlayListener->frameStarted(tick);
    gRoot->addFrameListener(&gTimedPlay);
    renderFrames(DRAWN_INTRO_TICKS);
}

float randomIn(float low, float high)
{
    return low + (high - low) * float(std::rand()) / float(RAND_MAX);
}

// Every emitter of the pool live at once, spread over the field ahead of
// the ship.
void refillEmitters()
{
    while (startEmitter(randomIn(50, gCorridorWidth - 50), gPlayHeight,
                        gHeroLineZ - randomIn(50, STORM_DEPTH), randomIn(1, 2)))
        ;
}

void measureFrames(const SceneOptions& options, SceneRun& run, bool storm)
{
    double cpuStart = cpuMs();
    for (int i = 0; i < options.frames; ++i) {
        if (storm)
            refillEmitters();
        run.frames.push_back(renderFrame());
        if (i + 1 == PICTURE_FRAME && !options.picture.empty()) {
            double cpuBefore = cpuMs();
            gWindow->writeContentsToFile(options.picture);
            cpuStart += cpuMs() - cpuBefore;
        }
    }
    run.cpuMs = cpuMs() - cpuStart;
}

int levelOfScene(const std::string& scene)
{
    if (scene == "storm")
        return 1;
    if (scene.rfind("level", 0) == 0)
        return std::atoi(scene.c_str() + 5);
    if (scene.rfind("boss", 0) == 0)
        return std::atoi(scene.c_str() + 4);
    return 0;
}

bool runPlayScene(const SceneOptions& options, SceneRun& run)
{
    int level = levelOfScene(options.scene);
    if (level < 1 || level > 50)
        return false;
    startGame(options);
    // The title scene lights the world before any level is played.
    gSceneManager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    if (!buildLevel(level, run))
        return false;
    playIntro();
    measureFrames(options, run, options.scene == "storm");
    return true;
}

// The next level as a completed level hands over to it: the play state
// leaves, the loader shows the loading picture for a frame and builds.
void buildThroughLoader(int level)
{
    gProfileStore->current.level = level;
    gResumePlay = false;
    gStateSwitch.switchTo(gLoaderListener);
    renderFrames(2);
}

// The title as the game shows it, the first level as the menu starts it,
// then level builds in a row as the loader makes them.
bool runMemoryScene(const SceneOptions& options, SceneRun& run)
{
    startGame(options);
    gStateSwitch.switchTo(gLoaderListener);
    renderFrame();
    run.startupMs = msSince(gProcessStart);
    renderFrames(TITLE_FRAMES);
    run.titleMb = residentMb();
    if (!gMainMenu)
        return false;
    Clock::time_point start = Clock::now();
    gMainMenu->startPlay();
    renderFrames(2); // the loading picture, then the build
    run.buildMs = msSince(start);
    renderFrames(WARM_UP_FRAMES + FRAMES_PER_BUILT_LEVEL);
    run.firstLevelMb = residentMb();
    for (int i = 1; i <= LEVEL_BUILDS; ++i) {
        buildThroughLoader(i);
        if (gResourceSetLoader->downloadFailed)
            return false;
        renderFrames(WARM_UP_FRAMES + FRAMES_PER_BUILT_LEVEL);
    }
    run.tenLevelsMb = residentMb();
    return true;
}

} // namespace

const std::vector<std::string>& sceneNames()
{
    static const std::vector<std::string> names = {"level1", "level49", "boss10", "boss20",
                                                   "boss30", "boss40",  "storm",  "memory"};
    return names;
}

bool runScene(const SceneOptions& options, SceneRun& run)
{
    run.scene = options.scene;
    if (options.scene == "memory")
        return runMemoryScene(options, run);
    return runPlayScene(options, run);
}

} // namespace Bench
