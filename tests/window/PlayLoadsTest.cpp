// Nothing loads in the middle of play: the first explosion, smoke trail and
// bonus of a level find their pictures loaded by the level build.

#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "objects/Explosion.h"
#include "objects/FlashLight.h"
#include "objects/Hero.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreLogManager.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

namespace {

// Counts the engine's "<resource>: Loading ..." lines.
class CLoadLines : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override
    {
        if (message.find(": Loading") != std::string::npos || message.find("Mesh: Loading") == 0)
            lines.push_back(message);
    }
    // Whole messages are kept, not a count, so that a failure can name what was loaded.
    std::vector<std::string> lines;
};

} // namespace

TEST(PlayLoads, TheFirstExplosionsAndBonusesOfALevelLoadNothing)
{
    REQUIRE_DISPLAY();
    if (!std::filesystem::exists(gameDir() + "/res/common.oz"))
        GTEST_SKIP() << "the game's archives are not built";
    startGameInWindow("play-loads");
    playLevelInWindow(1);
    renderTicks(2);
    CLoadLines loads;
    // Attached only after the level build and two ticks of play, so loading done by then is not
    // counted.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&loads);

    for (int i = 0; i < 6; ++i) {
        // Over the six rounds x runs from 100 to 700 and the last argument from 1 to 2, while the
        // smoke's flag alternates, starting with true.
        ASSERT_NE(startEmitter(100 + 120 * i, gPlayHeight, gHeroLineZ - 300, 1 + 0.2f * i), nullptr);
        emitTrailSmoke(100 + 120 * i, gPlayHeight, gHeroLineZ - 200, i % 2 == 0);
        renderTicks(20);
    }
    for (int kind = 0; kind < BONUS_KINDS; ++kind) {
        ASSERT_NE(showBonus(kind, 400, gPlayHeight, gHeroLineZ - 200), nullptr);
        // The engine may put off loading until something is first drawn, so frames have to run
        // after each bonus is shown.
        renderTicks(40);
    }
    renderTicks(60);
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&loads);
    for (const std::string& line : loads.lines)
        ADD_FAILURE() << "loaded in play: " << line;
    // A quiet log alone would also fit pictures that were never loaded, so their state is checked
    // too. The pointer is tested first because an unknown name gives a null one.
    for (const char* picture : {"effects.png", "b1.png", "b2.png", "b3.png"}) {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(picture, "Common");
        EXPECT_TRUE(texture && texture->isLoaded()) << picture;
    }
}
