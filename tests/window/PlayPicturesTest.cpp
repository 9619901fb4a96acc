// Levels 1, 10 and 49 in play in the real game window, with the game's own
// archives: the ship sweeping with fire held, explosions and their smoke.
// Each picture is taken at the same tick of the same play, so that two
// builds' pictures can be set side by side.

#include "app/GameStates.h"
#include "app/LevelState.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "objects/Explosion.h"
#include "objects/Hero.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreImage.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace TestSupport;

namespace {

constexpr int INTRO_TICKS = 259; // the intro's sweep ends looking straight down
constexpr int SWEEP_TICKS = 60;  // one way across, then back
constexpr int SWEEPS = 3;
constexpr int BLASTS = 3;

void sweepFiring()
{
    gHero->fireHeld = true;
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        gHero->state = sweep % 2 == 0 ? STEER_LEFT : STEER_RIGHT;
        renderTicks(SWEEP_TICKS);
    }
}

// Explosions across the field ahead of the ship, the first one oldest: its
// flashes are gone and its debris trails smoke.
Ogre::Vector3 blastAt(int index)
{
    return Ogre::Vector3(200 + 200 * float(index), gPlayHeight, gHeroLineZ - 250);
}

void setOffBlasts()
{
    for (int i = 0; i < BLASTS; ++i) {
        Ogre::Vector3 at = blastAt(i);
        ASSERT_NE(startEmitter(at.x, at.y, at.z, 1.5f), nullptr);
        renderTicks(15);
    }
}

void playPicture(int level)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    const std::string name = "play-level" + std::to_string(level);
    std::srand(unsigned(level));
    startGameInWindow(name);
    playLevelInWindow(level);
    renderTicks(INTRO_TICKS);
    sweepFiring();
    setOffBlasts();
    Ogre::Image shown = loadPicture(screenshot(name));

    // The same frame again without the particles.
    gStateSwitch.leave();
    gParticleNode->setVisible(false);
    Ogre::Image hidden = loadPicture(screenshot(name + "-without-particles"));
    gParticleNode->setVisible(true);
    gStateSwitch.switchTo(gPlayListener);
    std::filesystem::remove(testOutputPath(name + "-without-particles.png"));
    EXPECT_GT(differenceAround(shown, hidden, onScreen(blastAt(BLASTS - 1)), 30), 0.03)
        << "the newest explosion flashes";
}

} // namespace

TEST(PlayPictures, LevelOne) { playPicture(1); }
TEST(PlayPictures, LevelTen) { playPicture(10); }
TEST(PlayPictures, LevelFortyNine) { playPicture(49); }
