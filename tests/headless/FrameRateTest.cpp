// The same play at any frame rate: frames of several ticks run the game in
// one-tick steps, and a frame's remaining steps stop when its state ends.

#include "tests/headless/EnemyFixture.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/ActivityState.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/GameStates.h"
#include "app/InputState.h"
#include "app/LevelDefinition.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "tests/support/ShipPairs.h"

#include <OgreRoot.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace EnemyTest;

namespace {

constexpr int SECONDS = 3;
constexpr float TICKS_PER_SECOND = 60;
const float FRAME_LENGTHS[] = {1, 2.5f, 4, 6}; // ticks: 60, 24, 15 and 10 frames a second

class FrameRate : public EnemyFixture {
protected:
    // The ship holds rapid fire on a formation enemy that takes every hit;
    // a dive comes due in the second second and takes that enemy; a timed
    // activity waits out a delay that is no multiple of any frame length.
    void buildScene()
    {
        restart(11);
        // Every shot comes fresh from the pool: taken from its head on, the
        // pool is not through before the scene ends.
        gObjectLists[LIST_LASERS]->cursor = nullptr;
        target = place(1, 0, 5);
        target->energy = 100000;
        moveShip(cellX(5));
        gHero->invulnerable = true;
        gHero->fireHeld = true;
        startActivity(ACT_RAPID_FIRE, -1, 0);
        timer = startActivity(ACT_SAVE_CAMERA, 45, 31);
        gBossLevel = false;
        gDiveInterval = 1000;
        gDiveCountdown = 100;
        gDiveBackScan = true; // flipped by the dive: its scan starts in the target's row
        gDiveCycle = 0;
        pairs.forget();
    }

    // What the scene looks like after each second of play in frames of
    // `frameTicks`.
    std::vector<std::string> playScene(float frameTicks)
    {
        buildScene();
        std::vector<std::string> seconds;
        const int framesPerSecond = int(TICKS_PER_SECOND / frameTicks);
        for (int second = 0; second < SECONDS; ++second) {
            for (int frame = 0; frame < framesPerSecond; ++frame) {
                TestSupport::stepFrame(frameTicks);
                pairs.look();
            }
            std::ostringstream seen;
            seen << "pairs " << pairs.seen() << ", hits " << (100000 - target->energy) / 10 << ", timer "
                 << timer->elapsed << (timer->finished ? " done" : "") << ", rapid fire " << gRapidFireTimer
                 << ", target state " << target->state;
            seconds.push_back(seen.str());
        }
        return seconds;
    }

    CTheEnemyBase* target = nullptr;
    CActivity* timer = nullptr;
    TestSupport::ShipPairs pairs;
};

} // namespace

TEST_F(FrameRate, ShotsHitsDivesAndTimersRunTheSameAtEveryFrameLength)
{
    const std::vector<std::string> steady = playScene(1);
    ASSERT_EQ(steady.size(), size_t(SECONDS));
    // Rapid fire leaves a pair every 3 ticks; the timer's delay of 31 ends
    // in the 31st tick and its 45 ticks run out in the 77th.
    EXPECT_EQ(steady[0].rfind("pairs 20, hits ", 0), 0u) << steady[0];
    EXPECT_NE(steady[0].find("timer 29,"), std::string::npos) << steady[0];
    EXPECT_NE(steady[1].find("timer 46 done"), std::string::npos) << steady[1];
    EXPECT_EQ(steady[0].find("hits 0,"), std::string::npos) << "the shots reach the target";
    EXPECT_NE(steady[1].find("target state 11"), std::string::npos) << "the dive took it: " << steady[1];

    for (float frameTicks : FRAME_LENGTHS)
        EXPECT_EQ(playScene(frameTicks), steady) << frameTicks << " ticks a frame";
}

// A fade that reaches black in the middle of a long frame still shows one
// black frame; its action then begins the next frame, and the level it
// leaves takes no further step in that frame.
TEST_F(FrameRate, AFadeIntoTheNextLevelEndsThePlayStatesFrame)
{
    gBossLevel = false;
    gDiveInterval = 1000;
    gDiveCountdown = 500;
    gDiveActive = false;
    int action = FADE_NEXT_LEVEL;
    CActivity* fade = startActivity(ACT_FADE_OUT, -1, 0, &action);
    TestSupport::stepFrames(3, 6);
    EXPECT_LT(fade->alpha, 1);
    TestSupport::stepFrame(6);
    EXPECT_FLOAT_EQ(fade->alpha, 1) << "black after 20 ticks, 2 ticks into this frame";
    EXPECT_FALSE(fade->finished) << "this frame is drawn black first";
    EXPECT_FLOAT_EQ(gDiveCountdown, 500 - 24);
    TestSupport::stepFrame(6);
    EXPECT_TRUE(fade->finished);
    EXPECT_TRUE(gPaused);
    EXPECT_FLOAT_EQ(gDiveCountdown, 500 - 25) << "only the step that left the level ran";
    gStateSwitch.leave();
}

// The display's pause before its first award, its music fade and its
// phases are ticks: a slow machine shows an award as long as a fast one.
TEST_F(FrameRate, AnAwardIsShownForTheSameTimeAtEveryFrameLength)
{
    const float lengths[] = {1, 6};
    std::vector<int> shownTicks;
    for (float frameTicks : lengths) {
        hideAchievementDisplay();
        gProfileStore->current.awards[AWARD_STREAK_3] = 0;
        gLevelAwards[AWARD_STREAK_3] = false;
        gAwardReady = true;
        gAwardQueue = {AWARD_STREAK_3};
        gMusicDucking = false;
        stepAchievementDisplay(); // as the display activity starts it
        ASSERT_TRUE(gAwardListenerAdded);
        float ticks = 0;
        while (gAwardListenerAdded && ticks < 1000) {
            TestSupport::stepFrame(frameTicks);
            ticks += frameTicks;
        }
        shownTicks.push_back(int(ticks));
    }
    EXPECT_GE(shownTicks[0], 10 + 6 + 246 + 12) << "the pause and the three phases";
    EXPECT_NEAR(shownTicks[1], shownTicks[0], 6) << "within one frame of 6 ticks";
}

// The display cuts a stall to twice the frame before it, whichever of it and
// the play state OGRE happens to call first in a frame.
TEST_F(FrameRate, TheAwardDisplayCutsAStallWhicheverStateRunsFirst)
{
    auto frame = [](bool awardFirst, float ticks) {
        Ogre::FrameEvent event;
        event.timeSinceLastFrame = event.timeSinceLastEvent = ticks / TICKS_PER_SECOND;
        Ogre::FrameListener* first = gAchievementsListener;
        Ogre::FrameListener* second = gPlayListener;
        if (!awardFirst)
            std::swap(first, second);
        first->frameStarted(event);
        second->frameStarted(event);
    };
    for (bool awardFirst : {true, false}) {
        hideAchievementDisplay();
        gAwardReady = true;
        gAwardQueue = {AWARD_STREAK_3};
        stepAchievementDisplay(); // as the display activity starts it
        ASSERT_EQ(gAwardDelayFrames, 10);
        for (int i = 0; i < 3; ++i)
            frame(awardFirst, 1);
        EXPECT_EQ(gAwardDelayFrames, 7);
        frame(awardFirst, 100);
        EXPECT_EQ(gAwardDelayFrames, 5) << (awardFirst ? "award first" : "play first");
        endAchievementDisplay();
    }
}

// A button pressed and released between two frames is seen by the joystick
// listener only; it fires one pair, however many ticks the frame runs.
TEST_F(FrameRate, ATappedFireButtonFiresOnePairHoweverLongTheFrame)
{
    buildScene();
    gHero->fireHeld = false;
    gKeyboardControl = false;
    clearInputState();
    OIS::JoyStickEvent event(nullptr, OIS::JoyStickState());
    TestSupport::stepFrame();
    pairs.look();

    gJoyStickListener->buttonPressed(event, 2);
    gJoyStickListener->buttonReleased(event, 2);
    TestSupport::stepFrame(6);
    EXPECT_EQ(pairs.look(), 1) << "a tap is one press";
    TestSupport::stepFrame(6);
    EXPECT_EQ(pairs.look(), 0);

    gJoyStickListener->buttonPressed(event, 0);
    TestSupport::stepFrame(6);
    EXPECT_EQ(pairs.look(), 2) << "held under rapid fire: a pair every 3 ticks";
    gJoyStickListener->buttonReleased(event, 0);
    gKeyboardControl = true;
}

// A clock that ran in the frame just before keeps the part of a tick it
// still owed; a restarted one (a new game, the next test) starts afresh,
// as a fresh start has it, or a game could run one tick more or fewer.
TEST(TickClock, ARestartStartsAfreshEvenRightAfterTheClocksLastFrame)
{
    TestSupport::headlessRoot();
    CTickClock clock;
    EXPECT_EQ(clock.stepsFor(2.5f), 3) << "a fresh clock holds half a tick";
    TestSupport::stepFrame();
    EXPECT_EQ(clock.stepsFor(2.5f), 2) << "it owed nothing";
    TestSupport::stepFrame();
    EXPECT_EQ(clock.stepsFor(2.5f), 3) << "it owed half a tick";
    TestSupport::stepFrame();
    CTickClock::restartAll();
    EXPECT_EQ(clock.stepsFor(2.5f), 3) << "half a tick again, not the nothing it owed";
}
