/*
 * Runs the engine inside the test's own process and measures what it draws. startGameInWindow
 * comes first, since the title and level set-ups work on the globals the engine start leaves
 * behind; after that, renderTicks moves the game on and screenshot writes a picture. The remaining
 * helpers read such pictures back and compare them by pixel, with onScreen giving the place to
 * look at.
 */
#include "tests/support/GameWindow.h"
#include "app/Application.h"
#include "app/EngineStart.h"
#include "app/GameStates.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UnknownEnemyKinds.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace TestSupport {

void startGameInWindow(const std::string& name, unsigned width, unsigned height)
{
    gBaseDir = gameDir() + "/";
    CEngineStart start;
    start.logFile = testOutputPath(name + "-Ogre.log");
    start.profilesFile = makeScratchDir(name) + "profiles.dat";
    start.windowTitle = name;
    start.windowWidth = width;
    start.windowHeight = height;
    startEngine(start);
    failOnUnknownEnemyKinds();
}

void startTitleInWindow(const std::string& name, unsigned width, unsigned height)
{
    startGameInWindow(name, width, height);
    gIntroDone = true;
    gInMenu = true;
    gInGame = false;
    // The phase flags are set by now because neither load() nor buildWorld() is told the phase by
    // an argument.
    gResourceSetLoader->load();
    buildWorld();
}

void playLevelInWindow(int level)
{
    gProfileStore->current.level = level;
    gProfileStore->current.lives = 3;
    gProfileStore->current.energy = 100;
    gIntroDone = true;
    gInMenu = false;
    gInGame = true;
    gKeyboardControl = true;
    gResourceSetLoader->load();
    buildWorld();
    gSceneManager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    gLevel = level;
    buildLoadedLevel();
    gPaused = false;
    // Play is switched on last, once the level is built and the pause lifted.
    gStateSwitch.switchTo(gPlayListener);
}

void renderTicks(int frames)
{
    for (int i = 0; i < frames; ++i) {
        OgreBites::WindowEventUtilities::messagePump();
        // The frame time is given, not measured, so 60 frames are one second of game time however
        // slowly they are drawn.
        gRoot->renderOneFrame(1.0f / 60);
    }
}

std::string screenshot(const std::string& name)
{
    renderTicks(1);
    const std::string path = testOutputPath(name + ".png");
    gWindow->writeContentsToFile(path);
    return path;
}

Ogre::Image loadPicture(const std::string& path)
{
    Ogre::Image image;
    std::ifstream file(path, std::ios::binary);
    // The false keeps the stream from deleting `file`, which lives on the stack and, declared
    // earlier, outlasts it.
    Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&file, false));
    image.load(stream, "png");
    return image;
}

Ogre::Vector2 onScreen(const Ogre::Vector3& world)
{
    // Ogre's product of a projection matrix and a vector divides by w, so x and y run from -1 to 1
    // across the view. Window rows count downwards, hence 1 - y: (0, 0.5) at 800 x 600 lands on
    // (400, 150).
    Ogre::Vector3 clip = gCamera->getProjectionMatrix() * (gCamera->getViewMatrix() * world);
    return Ogre::Vector2((clip.x + 1) * 0.5f * gWindowWidth, (1 - clip.y) * 0.5f * gWindowHeight);
}

namespace {

// The mean of `value(x, y)` over the pixels of the square of side 2 x
// `half` around `centre` that lie inside a picture of `image`'s size.
template <class Value>
double meanAround(const Ogre::Image& image, const Ogre::Vector2& centre, int half, Value value)
{
    double sum = 0;
    int count = 0;
    // Both ends are included, so a `half` of 2 covers 5 x 5 pixels. Around (0, 0) with a `half` of
    // 1, four of the nine lie inside and the sum is divided by 4.
    for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y)
        for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= int(image.getWidth()) || y >= int(image.getHeight()))
                continue;
            sum += value(x, y);
            ++count;
        }
    return count ? sum / count : 0;
}

} // namespace

void forEachPixelPair(const Ogre::Image& a, const Ogre::Image& b,
                      const std::function<void(const Ogre::ColourValue&, const Ogre::ColourValue&)>& each)
{
    // The loops follow the size of `a`, so `b` must not be smaller.
    for (size_t y = 0; y < a.getHeight(); ++y)
        for (size_t x = 0; x < a.getWidth(); ++x)
            each(a.getColourAt(x, y, 0), b.getColourAt(x, y, 0));
}

int levelsAbove(const Ogre::ColourValue& from, const Ogre::ColourValue& to)
{
    // Starts from red instead of 0 so that the result can be negative: black against white gives
    // -255, and a red of 0.5 against 0.1 gives 102.
    int most = int(std::lround(255 * (from.r - to.r)));
    for (float above : {from.g - to.g, from.b - to.b})
        most = std::max(most, int(std::lround(255 * above)));
    return most;
}

double brightnessAround(const Ogre::Image& image, const Ogre::Vector2& centre, int half)
{
    return meanAround(image, centre, half, [&](int x, int y) {
        Ogre::ColourValue colour = image.getColourAt(x, y, 0);
        return (colour.r + colour.g + colour.b) / 3;
    });
}

double differenceAround(const Ogre::Image& a, const Ogre::Image& b, const Ogre::Vector2& centre, int half)
{
    return meanAround(a, centre, half, [&](int x, int y) {
        Ogre::ColourValue p = a.getColourAt(x, y, 0), q = b.getColourAt(x, y, 0);
        // Each channel's difference is made positive before adding; otherwise a gain in red would
        // cancel a loss in green.
        return (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b)) / 3;
    });
}

} // namespace TestSupport
