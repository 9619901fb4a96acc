#include "tools/bench/BenchScenes.h"
#include "app/Application.h"
#include "app/EngineStart.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/WindowSize.h"
#include "app/World.h"
#include "menu/MainMenu.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreBillboardSet.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreRenderQueueListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>

#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Bench {

namespace {

using Clock = std::chrono::steady_clock;

// Every scene steps the game by exactly one tick per frame.
constexpr float TICK_SECONDS = 1.0f / gTicksPerSecond;
// Frames of play drawn after the intro and before the measured ones: the
// measured frames show a view the engine has drawn before, as it has in
// the game after the intro.
constexpr int DRAWN_PLAY_FRAMES = 10;
// The warm-up and the intro end on their own; one that has not after a
// minute of ticks never will.
constexpr int STATE_TICK_LIMIT = 3600;
constexpr int TITLE_FRAMES = 40;
constexpr int FRAMES_PER_BUILT_LEVEL = 30;
constexpr int LEVEL_BUILDS = 10;
constexpr float STORM_DEPTH = 500;
// The sweep scene's ship turns this far short of the field's edges.
constexpr float SWEEP_MARGIN = 1;
// A player sweeping with fire held meets the whole of level 49 in its
// first 40 s of play: the formation, its dives, the reinforcements, their
// fire and the explosions. The few enemies left after that stay out of its
// line of fire, and the field is all but empty. The sweep's measured frames
// are spread evenly over those ticks, as a player meets them.
constexpr int SWEEP_TICKS = 2400;
// The picture is taken at the same tick of play whatever the frame count:
// in the sweep half-way through, among reinforcements and explosions.
constexpr int PICTURE_TICK = 100;
constexpr int SWEEP_PICTURE_TICK = 1200;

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

// Forwards to the play state and times its frameStarted; it stands in for
// the play state as the current one.
class CTimedPlayListener : public CGameState {
public:
    bool frameStarted(const Ogre::FrameEvent& event) override
    {
        Clock::time_point start = Clock::now();
        bool goOn = gPlayListener->frameStarted(event);
        lastLogicMs = msSince(start);
        return goOn;
    }
    // The engine has culled and issued every render queue; the buffer swap
    // comes next.
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override
    {
        queuedAt = Clock::now();
        return gPlayListener->frameRenderingQueued(event);
    }
    bool frameEnded(const Ogre::FrameEvent& event) override { return gPlayListener->frameEnded(event); }
    double lastLogicMs = 0;
    Clock::time_point queuedAt;
};

CTimedPlayListener gTimedPlay;

// Times every render queue group from its start to its end, the HUD's and
// the overlays' drawing at its end included, summed over the frames.
class CQueueTimer : public Ogre::RenderQueueListener {
public:
    void renderQueueStarted(Ogre::uint8, const Ogre::String&, bool&) override { started = Clock::now(); }
    void renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String&, bool&) override
    {
        totals[queueGroupId] += msSince(started);
    }
    std::map<int, double> totals;

private:
    Clock::time_point started;
};

CQueueTimer gQueueTimer;

// The game's own start-up without input devices, sound or version check:
// nothing from outside steers a scene.
void startGame(const SceneOptions& options)
{
    gBaseDir = options.gameDir + "/";
    CEngineStart start;
    start.logFile = options.outPrefix + "-Ogre.log";
    start.profilesFile = options.outPrefix + "-profiles.dat";
    start.windowTitle = "Zelqar";
    std::filesystem::remove(start.profilesFile);
    startEngine(start);
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&gLoadCounter);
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
    gTimedPlay.queuedAt = start;
    // A frame as the game's loop runs it.
    OgreBites::WindowEventUtilities::messagePump();
    followWindowSize();
    gRoot->renderOneFrame(TICK_SECONDS);
    FrameTime frame;
    frame.frameMs = msSince(start);
    frame.logicMs = gTimedPlay.lastLogicMs;
    frame.swapMs = msSince(gTimedPlay.queuedAt);
    frame.drawMs = frame.frameMs - frame.swapMs - frame.logicMs;
    frame.loads = gLoadCounter.loads - loadsBefore;
    const Ogre::RenderTarget::FrameStats& drawn = gWindow->getStatistics();
    frame.batches = int(drawn.batchCount);
    frame.triangles = int(drawn.triangleCount);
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

// Runs `step` until `over()` holds; false when it does not within the
// limit.
template <class Step, class Over>
bool runUntil(Step step, Over over)
{
    for (int i = 0; i < STATE_TICK_LIMIT; ++i) {
        if (over())
            return true;
        step();
    }
    return over();
}

// The game's own warm-up, as the loader starts it after a build: it counts
// its frames and hands over to play, which lifts the pause.
bool renderWarmUp()
{
    return runUntil(renderFrame, [] { return !gPaused; });
}

// The warm-up, then the level intro's camera sweep stepped without drawing
// until the ship joins play, as the intro's end lets it.
bool playIntro()
{
    startWarmUp();
    if (!renderWarmUp())
        return false;
    gStateSwitch.switchTo(&gTimedPlay);
    Ogre::FrameEvent tick{TICK_SECONDS, TICK_SECONDS};
    if (!runUntil([&tick] { gPlayListener->frameStarted(tick); },
                  [] { return gHeroNode->currentListId != LIST_HERO; }))
        return false;
    renderFrames(DRAWN_PLAY_FRAMES);
    return true;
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

int gSweepDirection = 1;

// A player at the busiest: fire held throughout and the ship swept from
// one side of the field to the other and back, as the play state's
// keyboard steering would set it with an arrow key and fire held down.
void sweepWithFireHeld()
{
    if (gHero->position[0] >= gHero->maxX - SWEEP_MARGIN)
        gSweepDirection = -1;
    else if (gHero->position[0] <= gHero->minX + SWEEP_MARGIN)
        gSweepDirection = 1;
    gHero->state = steerCode(gSweepDirection, 0);
    gHero->fireHeld = true;
}

void playAsItComes() {}

// What a scene does to the game before each measured frame.
void (*sceneDriver(const std::string& scene))()
{
    if (scene == "storm")
        return refillEmitters;
    if (scene.rfind("sweep", 0) == 0)
        return sweepWithFireHeld;
    return playAsItComes;
}

bool startsWithAny(const std::string& name, const std::vector<std::string>& prefixes)
{
    for (const std::string& prefix : prefixes)
        if (name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

void hideSetIn(Ogre::BillboardSet* set, const std::vector<std::string>& prefixes)
{
    if (startsWithAny(set->getMaterialName(), prefixes))
        set->setVisible(false);
}

// Every entity part and billboard set of the scene in a material named by
// one of `prefixes` is hidden, the particles' set too, which the game makes
// itself; pools are full by now, so nothing drawn later escapes.
void hideMaterials(const std::vector<std::string>& prefixes)
{
    if (prefixes.empty())
        return;
    for (const auto& named : gSceneManager->getMovableObjects("Entity"))
        for (Ogre::SubEntity* part : static_cast<Ogre::Entity*>(named.second)->getSubEntities())
            if (startsWithAny(part->getMaterialName(), prefixes))
                part->setVisible(false);
    for (const auto& named : gSceneManager->getMovableObjects("BillboardSet"))
        hideSetIn(static_cast<Ogre::BillboardSet*>(named.second), prefixes);
    hideSetIn(gParticleSet, prefixes);
}

// The ticks of play a scene's measured frames are spread over, and the
// tick whose picture is taken.
struct SceneCourse {
    int ticks;
    int pictureTick;
};

SceneCourse courseOf(const SceneOptions& options)
{
    if (options.scene.rfind("sweep", 0) == 0)
        return {std::max(SWEEP_TICKS, options.frames), SWEEP_PICTURE_TICK};
    return {options.frames, PICTURE_TICK};
}

// Whether tick `tick` (from 1) of the course is one of its `frames` drawn
// ones: they lie evenly over it, the last at its end.
bool drawnTick(int tick, const SceneCourse& course, int frames)
{
    return long(tick) * frames / course.ticks > long(tick - 1) * frames / course.ticks;
}

// A tick of play between two measured frames: every frame listener runs as
// in a drawn frame, but nothing is drawn.
void playUndrawnTick()
{
    Ogre::FrameEvent tick{TICK_SECONDS, TICK_SECONDS};
    gRoot->_fireFrameStarted(tick);
    gRoot->_fireFrameRenderingQueued(tick);
    gRoot->_fireFrameEnded(tick);
}

// A measured frame: its CPU time, and under callgrind its instructions, are
// counted; nothing else of the scene is.
FrameTime measureFrame(double& cpuTotal)
{
    double cpuBefore = cpuMs();
    CALLGRIND_TOGGLE_COLLECT;
    FrameTime frame = renderFrame();
    CALLGRIND_TOGGLE_COLLECT;
    cpuTotal += cpuMs() - cpuBefore;
    return frame;
}

void measureFrames(const SceneOptions& options, SceneRun& run)
{
    void (*drive)() = sceneDriver(options.scene);
    SceneCourse course = courseOf(options);
    hideMaterials(options.hiddenMaterials);
    // Added last, so that it sees each group's end after the HUD's drawing.
    gSceneManager->addRenderQueueListener(&gQueueTimer);
    // Under callgrind (scripts/bench --instructions) the code is
    // instrumented from here on, and counted only in measured frames.
    CALLGRIND_START_INSTRUMENTATION;
    bool pictured = options.picture.empty();
    for (int tick = 1; tick <= course.ticks; ++tick) {
        drive();
        if (!drawnTick(tick, course, options.frames)) {
            playUndrawnTick();
            continue;
        }
        run.frames.push_back(measureFrame(run.cpuMs));
        if (!pictured && tick >= course.pictureTick) {
            gWindow->writeContentsToFile(options.picture);
            pictured = true;
        }
    }
    run.queueMs = gQueueTimer.totals;
}

int levelOfScene(const std::string& scene)
{
    if (scene == "storm")
        return 1;
    if (scene.rfind("level", 0) == 0 || scene.rfind("sweep", 0) == 0)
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
    if (!buildLevel(level, run) || !playIntro())
        return false;
    measureFrames(options, run);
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
    if (!renderWarmUp())
        return false;
    renderFrames(FRAMES_PER_BUILT_LEVEL);
    run.firstLevelMb = residentMb();
    for (int i = 1; i <= LEVEL_BUILDS; ++i) {
        buildThroughLoader(i);
        if (gResourceSetLoader->downloadFailed || !renderWarmUp())
            return false;
        renderFrames(FRAMES_PER_BUILT_LEVEL);
    }
    run.tenLevelsMb = residentMb();
    return true;
}

} // namespace

const std::vector<std::string>& sceneNames()
{
    static const std::vector<std::string> names = {"level1", "level49", "sweep49", "boss10", "boss20",
                                                   "boss30", "boss40",  "storm",   "memory"};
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
