#include "tests/headless/LevelFixture.h"
#include "tests/headless/BossFightPlayer.h"
#include "tests/headless/TitleArchives.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/CorridorScenery.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/ReinforcementSequences.h"
#include "app/SaveFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/Hero.h"
#include "audio/AudioDevice.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "tests/support/GameWorld.h"
#include "tests/support/OnlineService.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <OgreBillboard.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace LevelTest;
using namespace TestSupport;

namespace {

float fadeAlpha() { return gFadeUnit->getAlphaBlendMode().alphaArg1; }

class LevelFlowSteps : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        // The indicator's pictures come with the game's archives.
        standInMaterials({"saving", "floppy"});
        // The game keeps its profiles and its installation identifier in
        // its own folder: this test's is a scratch folder.
        gBaseDir = makeScratchDir(std::string("level-flow-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        gProfilesPath = gBaseDir + "profiles.dat";
        delete gProfileStore;
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        ASSERT_TRUE(gProfileStore->create("Ada"));
        ASSERT_TRUE(gProfileStore->select(0));
        gProfileStore->current.lives = 3;
        gProfileStore->current.energy = 100;
        // No game has ended yet.
        gLastPlayerName.clear();
        gLastScore = 0;
        gSpeedFactor = 1;
        gPaused = false;
        gIntroDone = true;
        gInGame = true;
        gInMenu = false;
    }

    void TearDown() override
    {
        endGameStates();
        stopPlaying();
        deactivateAll();
        clearActivityFlags();
        endAchievementDisplay();
        gGameOverPending = false;
        gLevelOver = false;
    }

    // A level whose formation is placed and whose intro is over.
    static void playingLevel(int level)
    {
        giveSequence(level, {1, 2, 1});
        buildLevel(level);
        play(260);
        ASSERT_TRUE(running(ACT_LEVEL_INTRO).empty());
    }

    // Level 7 in play on 12000 points, with 450 more and the quick-level
    // award earned in it: a game over sends 12450 and award 2.
    static void playingWithResults()
    {
        playingLevel(7);
        gProfileStore->current.score = 12000;
        gLevelScore = 450;
        gLevelAwards[AWARD_QUICK_LEVEL] = true;
    }

    // The player has shot the formation down.
    static void clearFormation()
    {
        std::vector<CObjectNode*> enemies;
        for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
            if (node->collideable()->category == CATEGORY_ENEMY)
                enemies.push_back(node);
        for (CObjectNode* node : enemies) {
            node->collideable()->deactivate();
            returnHome(node);
        }
        std::fill(std::begin(gFormationGrid), std::end(gFormationGrid), nullptr);
        gLiveEnemyCount = 0;
    }

    // Servers in `dir` that take a hiscore submission, and the stand-in
    // browser for the hiscore page; null when they did not start.
    static std::unique_ptr<FixtureServers> serveHiscores(const std::string& dir)
    {
        std::unique_ptr<FixtureServers> servers = serveOnlineFixtures(dir, "S3cr3t-Suff1x!");
        if (!servers)
            return nullptr;
        gInstallationId = "0123456789abcdef0123456789abcdef";
        servers->answerText("/comms/announce", "0123456789abcdef0123456789abcdef");
        servers->answerText("/comms/ghs/4", "stored");
        useRecordingBrowser(dir);
        return servers;
    }

    // The audio device on OpenAL Soft's wave writer, with a tone of
    // `seconds` as the sound file `name` of the game folder.
    // The sound library reads its configuration once per process: a test
    // that records calls it in a process of its own (runsInOwnProcess).
    static bool openWaveWriter(const std::string& name, double seconds)
    {
        writeFileBytes(gBaseDir + "openal.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + gBaseDir
                                                   + "heard.wav\n");
        setenv("ALSOFT_CONF", (gBaseDir + "openal.conf").c_str(), 1);
        writeScrambledFile(gBaseDir + "res/" + name, sineWave(seconds, 330, 8000));
        delete gResourceCache;
        gResourceCache = new CResourceCache;
        return openAudioDevice();
    }

    // The level end of a cleared formation: two sections on, in place.
    static CActivity* startAdvance()
    {
        clearFormation();
        gScrollTargetZ = gCameraPos.z - 2 * gSectionLength;
        return startActivity(ACT_ADVANCE, -1, 0);
    }

    // Plays fast frames until the advance has arrived at the next level.
    // The ship is out of harm's way: the level's enemies fire at it all the
    // while.
    static void scrollToArrival()
    {
        gHero->invulnerable = true;
        int from = gLevel;
        for (int frame = 0; frame < 1000 && gLevel == from; ++frame)
            stepFrame(10);
        ASSERT_EQ(gLevel, from + 1);
    }
};

} // namespace

// Twenty ticks to black, one black frame drawn, then the action.
TEST_F(LevelFlowSteps, AFadeOutDrawsOneBlackFrameBeforeItsActionAndAFadeInTakesTwentyTicks)
{
    int action = FADE_NEXT_LEVEL;
    gResumePlay = true;
    CActivity* out = startActivity(ACT_FADE_OUT, -1, 0, &action);
    EXPECT_TRUE(gFadeOverlay->isVisible());
    EXPECT_FLOAT_EQ(fadeAlpha(), 0);
    for (int tick = 1; tick <= 19; ++tick)
        out->update();
    EXPECT_LT(fadeAlpha(), 1);
    out->update();
    EXPECT_FLOAT_EQ(fadeAlpha(), 1) << "black after 20 ticks";
    EXPECT_FALSE(out->holdBlack);
    EXPECT_TRUE(gResumePlay) << "the black frame is drawn before the action";
    out->update();
    EXPECT_TRUE(out->finished);
    EXPECT_FALSE(gResumePlay) << "the next level is built by the loader";
    EXPECT_TRUE(gPaused) << "nothing of the finished level moves on meanwhile";
    gPaused = false;

    struct Case {
        int action;
        bool handsOver;
    } cases[] = {{FADE_SHOW_INTRO, false}, {FADE_TO_TITLE, true}};
    for (const Case& c : cases) {
        // A hand-over into a game clears the resume flag.
        gIntroDone = gInGame = gResumePlay = true;
        gInMenu = false;
        CActivity* in = startActivity(ACT_FADE_IN, -1, 0, &c.action);
        EXPECT_EQ(updatesUntilFinished(in), 20) << c.action;
        EXPECT_FALSE(gFadeOverlay->isVisible());
        EXPECT_EQ(gResumePlay, !c.handsOver) << c.action;
        gStateSwitch.leave();
    }
    gInGame = false;
}

TEST_F(LevelFlowSteps, AnAdvanceOntoATenthLevelPlacesNoFormationAndBringsTheBossOnArrival)
{
    playingLevel(19);
    float lineBefore = gHeroLineZ;
    float target = gCameraPos.z - 2 * gSectionLength;
    CActivity* advance = startAdvance();
    EXPECT_TRUE(running(ACT_PLACE_FORMATION).empty());
    EXPECT_TRUE(gBossLevel) << "level 20 is defined at the start";
    EXPECT_EQ(gNextLevel, 20);
    EXPECT_EQ(gNextLevelInGroup, 10);
    EXPECT_EQ(running(ACT_EXTRA_ENEMIES).size(), 1u);

    advance->update();
    EXPECT_FLOAT_EQ(gCameraNode->getPosition().z, target + 2 * gSectionLength - gScrollSpeed);
    EXPECT_FLOAT_EQ(gFieldZMax, gCameraPos.z + 300);

    scrollToArrival();
    EXPECT_EQ(gLevel, 20);
    EXPECT_EQ(gLevelInGroup, 10);
    EXPECT_FLOAT_EQ(gCameraNode->getPosition().z, target) << "stops on the target exactly";
    EXPECT_FLOAT_EQ(gCameraPos.z, target);
    EXPECT_FLOAT_EQ(gHeroLineZ, lineBefore - 2 * gSectionLength);
    EXPECT_FLOAT_EQ(gHeroLineZ, gCameraPos.z + 280) << "a lost life brings the ship back to where it plays";
    EXPECT_FLOAT_EQ(gOuterZMin, target - 400);
    EXPECT_EQ(gBossNodes[1]->currentListId, LIST_ACTIVE_COLLIDEABLE);
    EXPECT_EQ(gBosses[1]->state, STATE_FLYING_IN);
    EXPECT_FALSE(gSaveFinished) << "the level is being saved";
    EXPECT_TRUE(gSavingIndicatorRunning);
    EXPECT_EQ(running(ACT_AWARD_DISPLAY).size(), 1u);
    EXPECT_TRUE(running(ACT_ADVANCE).empty());
}

// The last level is the fifth group's boss fight: boss 5 walks in on the
// advance's arrival, and play goes on.
TEST_F(LevelFlowSteps, ArrivingAtTheLastLevelBringsTheLastBossIn)
{
    playingLevel(49);
    startAdvance();
    scrollToArrival();
    EXPECT_EQ(gLevel, 50);
    EXPECT_TRUE(gBossLevel);
    EXPECT_EQ(gBossNodes[4]->currentListId, LIST_ACTIVE_COLLIDEABLE);
    EXPECT_EQ(gBosses[4]->state, STATE_DIVING);
    EXPECT_EQ(gBosses[4]->mode, BOSS_MODE_WALK_IN);
    EXPECT_FALSE(gGameOverPending);
    EXPECT_TRUE(running(ACT_GAME_OVER).empty());
    EXPECT_FALSE(gLevelOver) << "the ship still steers";
}

// The last level as the loader builds it from a saved game: boss 5 walks
// in, plain shots take it through its three stages, and its defeat shows
// the "area completed" banner with its voice. The game then ends as a lost
// one does, but without the pause for its picture: the hiscore goes out,
// the profile is a new game and the hiscore page opens. The new game is on
// disk from the banner on, so no quit or kill during the exit flight hands
// the finished game back.
TEST_F(LevelFlowSteps, BeatingTheLastBossWinsTheGameThroughTheGameOverSequence)
{
    if (!runsInOwnProcess())
        GTEST_SKIP() << "ran alone in a process of its own: it records sound";
    std::string dir = makeScratchDir("last-boss-online");
    std::unique_ptr<FixtureServers> servers = serveHiscores(dir);
    ASSERT_NE(servers, nullptr);
    useLevelArchives("last-boss");
    ASSERT_TRUE(openWaveWriter("area_completed.oo", 8.0));
    giveSequence(49, {1}); // group 5 is downloaded
    CProfileRecord& record = gProfileStore->current;
    record.level = 50;
    record.score = 240000;
    record.lives = 2;
    record.energy = 70;
    ASSERT_TRUE(gProfileStore->save(0));

    gResumePlay = false;
    gLoadingShown = false;
    gStateSwitch.switchTo(gLoaderListener);
    stepFrames(2); // the loading picture, then the build
    ASSERT_EQ(gLevel, 50);
    EXPECT_TRUE(gBossLevel);
    CTheBossBase* boss = gBosses[4];
    for (int frame = 0; frame < 400 && gBossNodes[4]->currentListId != LIST_ACTIVE_COLLIDEABLE; ++frame)
        stepFrame();
    ASSERT_EQ(gBossNodes[4]->currentListId, LIST_ACTIVE_COLLIDEABLE) << "after the warm-up and the intro";
    EXPECT_EQ(boss->mode, BOSS_MODE_WALK_IN);

    std::vector<int> stages;
    int frame = 0;
    for (; frame < 60 * 60 * 20 && gCompletionPlaneNode->getParent() != gRootNode; ++frame) {
        if (running(ACT_LEVEL_COMPLETE).empty())
            EnemyTest::steerAndFireAt(boss);
        stepFrame();
        if (stages.empty() || stages.back() != boss->stagesPassed)
            stages.push_back(boss->stagesPassed);
    }
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3})) << "frames played: " << frame;
    ASSERT_EQ(gCompletionPlaneNode->getParent(), gRootNode) << "the banner; frames played: " << frame;
    ASSERT_NE(gEffectTable[EFFECT_AREA_COMPLETED], nullptr);
    EXPECT_TRUE(gEffectTable[EFFECT_AREA_COMPLETED]->isPlaying()) << "and its voice";
    EXPECT_EQ(gLevel, 50) << "there is no level 51";
    EXPECT_TRUE(gGameOverPending) << "no in-game menu can cut the ending short";
    CProfileStore reader;
    reader.open();
    ASSERT_TRUE(reader.load(0));
    EXPECT_EQ(reader.current.level, 1) << "the new game is written at once";
    EXPECT_EQ(reader.current.score, 0);

    for (frame = 0; frame < 1000 && running(ACT_FADE_OUT).empty(); ++frame)
        stepFrame();
    std::vector<CActivity*> fades = running(ACT_FADE_OUT);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]->fadeAction, FADE_GAME_OVER);
    EXPECT_NEAR(frame, 300 + 240, 10) << "the exit flight, then as long as before the next level's build";
    EXPECT_EQ(gLastPlayerName, "Ada");
    EXPECT_GE(gLastScore, 240000 + BOSS_POINTS);
    ASSERT_TRUE(reader.load(0));
    EXPECT_STREQ(reader.current.name, "Ada");
    EXPECT_EQ(reader.current.level, 1);
    EXPECT_EQ(reader.current.lives, 3);
    EXPECT_EQ(reader.current.energy, 100);
    EXPECT_EQ(reader.current.score, 0);
    EXPECT_EQ(gProfileStore->current.level, 1) << "the working record is the new game too";

    std::vector<RecordedRequest> seen = servers->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].body.find("&name=Ada&topscore=" + std::to_string(gLastScore) + "&"), std::string::npos)
        << seen[1].body;
    const std::string opened = openedPages(dir, 1);
    EXPECT_NE(opened.find("/players/Ada/" + std::to_string(gLastScore)), std::string::npos) << opened;
    shutdownAudio();
}

// A last life lost while the last boss's wreck still fell has begun the
// game's ending; the win that follows begins no second one.
TEST_F(LevelFlowSteps, TheLastBossBeatenAfterTheLastLifeEndsTheGameOnce)
{
    buildLevel(50);
    play(260);
    CActivity* lost = startActivity(ACT_GAME_OVER, -1, 120);
    CActivity* complete = startActivity(ACT_LEVEL_COMPLETE, -1, 0);
    complete->update();
    EXPECT_EQ(running(ACT_GAME_OVER), std::vector<CActivity*>{lost});
    updatesUntilFinished(complete);
    EXPECT_TRUE(running(ACT_FADE_OUT).empty()) << "no next level, and the lost game's end is to come";
}

// During the advance from 2 to 3 the formation being placed is level 3's,
// and the enemies it needs come only with that level's downloaded sequence.
TEST_F(LevelFlowSteps, TheAdvanceIntoLevelThreePlacesItsFormationOnlyWithItsSequence)
{
    for (bool downloaded : {false, true}) {
        SCOPED_TRACE(downloaded ? "sequence downloaded" : "no sequence");
        buildLevel(2);
        play(260);
        gReinforcementSequences[3].reset();
        if (downloaded)
            giveSequence(3, {1, 1, 2});
        startAdvance();
        play(45);
        EXPECT_EQ(gLiveEnemyCount > 0, downloaded) << "formation enemies; the side enemies are not counted";
        EXPECT_EQ(gFormationCursor, int(gFormation.size())) << "the cursor runs through either way";
        stopPlaying();
        deactivateAll();
        clearActivityFlags();
    }
}

// The player may shoot the next level's formation down while the camera
// still scrolls; the level end it held back comes on arrival.
TEST_F(LevelFlowSteps, AFormationClearedDuringTheScrollEndsItsLevelOnArrival)
{
    playingLevel(4);
    giveSequence(5, {1});
    startAdvance();
    play(45);
    gLiveEnemyCount = 0; // every enemy of level 5 has fallen, and nothing more came
    float arrival = gScrollTargetZ;
    scrollToArrival();
    EXPECT_EQ(gLevel, 5);
    EXPECT_EQ(running(ACT_AWARD_SWEEP).size(), 1u);
    ASSERT_EQ(running(ACT_ADVANCE).size(), 1u) << "level 5 ends and the next advance begins";
    EXPECT_FLOAT_EQ(gScrollTargetZ, arrival - 2 * gSectionLength);
}

// After a partial level-group reply the level advanced into has no enemy
// data: ended at once it would pay its awards for nothing, and nothing
// could end it otherwise. It gives way to the notice, as a build does.
TEST_F(LevelFlowSteps, ALevelAdvancedIntoWithoutItsDataShowsTheConnectionErrorNotice)
{
    playingLevel(5);
    gReinforcementSequences[6].reset();
    gProfileStore->setNoLossStreak(0);
    startAdvance();
    LogCapture log;
    scrollToArrival();
    EXPECT_TRUE(log.contains("Level 6 came without its enemy data"));
    EXPECT_TRUE(running(ACT_AWARD_SWEEP).empty()) << "nothing is paid for it";
    EXPECT_TRUE(running(ACT_ADVANCE).empty());
    EXPECT_FALSE(gLevelAwards[AWARD_QUICK_LEVEL]);
    EXPECT_EQ(gMenuMode, MENU_CONNECTION_ERROR);
    EXPECT_TRUE(gInMenu);
    EXPECT_FALSE(gInGame);
    ASSERT_EQ(running(ACT_FADE_IN).size(), 1u);
    EXPECT_EQ(running(ACT_FADE_IN)[0]->fadeAction, FADE_SHOW_INTRO);
    EXPECT_EQ(gActiveCollideables->head, nullptr) << "nothing plays behind the notice";
    EXPECT_TRUE(gSegments.empty());
    EXPECT_FALSE(gAwardListenerAdded);

    // The play state is gone, and the level reached is kept in the profile.
    gStateSwitch.leave();
    stepFrame();
    EXPECT_EQ(gProfileStore->current.level, 6);
    EXPECT_EQ(running(ACT_FADE_IN).size(), 1u) << "the play state walks no more";
}

// A life lost in a level ends the no-loss streak: the award sweep looks at
// the streak while the camera still scrolls, and the arrival after it must
// not count the level all the same. Clean levels count from there on.
TEST_F(LevelFlowSteps, ALostLifeEndsTheStreakThroughTheSweepAndTheArrival)
{
    playingLevel(4);
    gHero->invulnerable = true;
    gHero->invulnerableTimer = 1e6f;
    gProfileStore->setNoLossStreak(2);
    gLostLife = true;
    for (int level = 4; level <= 7; ++level) {
        SCOPED_TRACE("end of level " + std::to_string(level));
        giveSequence(level + 1, {1});
        clearFormation(); // as the formation's last enemy falls
        startAwardSweep();
        startLevelEnd();
        scrollToArrival();
        EXPECT_EQ(gProfileStore->noLossStreak(), level == 7 ? 4 : level - 4);
        EXPECT_EQ(gLevelAwards[AWARD_STREAK_3], level == 7) << "the third clean level";
    }
}

// The quick-level award is the level's clock, run from its begin by the
// ticks that play steps, against three minutes: a formation shot down just
// inside them earns it, one shot down just after them does not.
TEST_F(LevelFlowSteps, TheQuickLevelAwardComesForALevelClearedWithinThreeMinutesOfPlay)
{
    const float bound = 180 * gTicksPerSecond;
    for (float clearedAt : {bound - 10, bound + 10}) {
        SCOPED_TRACE("cleared after " + std::to_string(int(clearedAt)) + " ticks");
        // Neither the profile nor the level holds it yet.
        std::fill(std::begin(gProfileStore->current.awards), std::end(gProfileStore->current.awards), 0);
        std::fill(std::begin(gLevelAwards), std::end(gLevelAwards), false);
        playingLevel(4); // its begin has started the clock
        gHero->invulnerable = true;
        gHero->invulnerableTimer = 1e6f;
        ASSERT_EQ(running(ACT_LEVEL_TIMER).size(), 1u);
        for (int frame = 0; frame < 2 * bound && gLevelTimerTicks < clearedAt; ++frame)
            stepFrame();
        ASSERT_FLOAT_EQ(gLevelTimerTicks, clearedAt);
        clearFormation();
        startAwardSweep();
        play(11);
        EXPECT_EQ(awardHeld(AWARD_QUICK_LEVEL), clearedAt <= bound);
    }
}

// Every level start makes the ship unharmed again, in place as well.
TEST_F(LevelFlowSteps, ALevelReachedInPlaceCanBeFlawless)
{
    playingLevel(4);
    gHero->invulnerable = true;
    gHero->invulnerableTimer = 1e6f;
    giveSequence(5, {1});
    gHero->unharmed = false; // hit on level 4, and healed since
    gHero->energy = 100;
    startAdvance();
    scrollToArrival();
    clearFormation();
    startAwardSweep();
    play(2);
    // The level's save, still running, may have taken it into the profile.
    EXPECT_TRUE(awardHeld(AWARD_FLAWLESS));
}

TEST_F(LevelFlowSteps, TheLevelCompletionFliesTheShipOutAndFadesToTheNextBuild)
{
    playingLevel(10);
    CActivity* complete = startActivity(ACT_LEVEL_COMPLETE, -1, 0);
    EXPECT_TRUE(gLevelOver);
    EXPECT_EQ(running(ACT_MUSIC_STOP).size(), 1u);
    complete->update();
    EXPECT_EQ(gLevel, 11);
    EXPECT_EQ(gHeroNode->currentListId, LIST_HERO) << "the ship leaves play";
    EXPECT_EQ(gHero->node->getParent(), gRootNode) << "but stays in the scene";
    EXPECT_EQ(gCompletionPlaneNode->getParent(), gRootNode);
    EXPECT_TRUE(gSavingIndicatorRunning);

    int updates = 1 + updatesUntilFinished(complete);
    // Climb, swoop back and dash away: 120 + 120 + 60 ticks and their last frames.
    EXPECT_GE(updates, 300);
    EXPECT_LE(updates, 305);
    EXPECT_NEAR(gHero->node->getPosition().x, gCorridorWidth / 2, 1e-3) << "centred";
    EXPECT_NEAR(gHero->node->getPosition().z, gCameraPos.z - 800, 1e-2) << "gone beyond the far edge";
    EXPECT_FLOAT_EQ(complete->alpha, 0) << "the plane has faded out again";
    std::vector<CActivity*> fades = running(ACT_FADE_OUT);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_FLOAT_EQ(fades[0]->delay, 240);
    EXPECT_EQ(fades[0]->fadeAction, FADE_NEXT_LEVEL);

    complete->deactivate();
    EXPECT_EQ(gCompletionPlaneNode->getParent(), nullptr);
}

// The finished game goes to the hiscore table with the awards and points of
// its last level, before the profile is made ready for a new game.
TEST_F(LevelFlowSteps, GameOverCommitsTheLevelsResultsThenResetsAndSavesTheProfile)
{
    std::string dir = makeScratchDir("game-over-online");
    std::unique_ptr<FixtureServers> servers = serveHiscores(dir);
    ASSERT_NE(servers, nullptr);

    ASSERT_NO_FATAL_FAILURE(playingWithResults());
    gProfileStore->setNoLossStreak(2);
    gLevelLivesDelta = -3;
    CActivity* gameOver = startActivity(ACT_GAME_OVER, -1, 0);
    EXPECT_TRUE(gGameOverPending) << "no in-game menu may cut the ending short";
    gameOver->update(); // the picture
    for (int tick = 0; tick < 120; ++tick)
        gameOver->update();
    EXPECT_FALSE(gameOver->finished) << "a two-second pause";
    EXPECT_EQ(gLastScore, 0);
    gameOver->update();
    EXPECT_TRUE(gameOver->finished);
    submitOwedHiscore(); // the program's end sends nothing more

    EXPECT_EQ(gLastPlayerName, "Ada");
    EXPECT_EQ(gLastScore, 12450) << "the level's points count";
    EXPECT_EQ(gLevelScore, 0);
    EXPECT_FALSE(gLevelAwards[AWARD_QUICK_LEVEL]);
    CProfileStore reader;
    reader.open();
    ASSERT_TRUE(reader.load(0));
    EXPECT_STREQ(reader.current.name, "Ada");
    EXPECT_EQ(reader.current.score, 0) << "reset for a new game";
    EXPECT_EQ(reader.current.level, 1);
    EXPECT_EQ(reader.current.lives, 3);
    EXPECT_EQ(reader.current.awards[AWARD_QUICK_LEVEL], 0) << "a new game starts without awards";
    EXPECT_EQ(reader.noLossStreak(), 2) << "the streak carries over";
    std::vector<CActivity*> fades = running(ACT_FADE_OUT);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]->fadeAction, FADE_GAME_OVER);

    std::vector<RecordedRequest> seen = servers->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].body.find("&name=Ada&topscore=12450&awards=2&"), std::string::npos) << seen[1].body;
    const std::string opened = openedPages(dir, 1);
    EXPECT_NE(opened.find("/players/Ada/12450"), std::string::npos) << opened;
}

// The window is closed while "GAME OVER" shows: the game that ended still
// reaches the hiscore table as the program ends, with its last level's
// points and awards, once, and the file keeps the new game that was written
// when the last life went.
TEST_F(LevelFlowSteps, AGameOverCutShortSendsItsHiscoreAsTheProgramEnds)
{
    std::string dir = makeScratchDir("game-over-cut-short");
    std::unique_ptr<FixtureServers> servers = serveHiscores(dir);
    ASSERT_NE(servers, nullptr);

    ASSERT_NO_FATAL_FAILURE(playingWithResults());
    submitOwedHiscore();
    EXPECT_TRUE(servers->requests().empty()) << "no game has ended";

    CActivity* gameOver = startActivity(ACT_GAME_OVER, -1, 0);
    const std::string written = readFileBytes(gProfilesPath);
    gameOver->update(); // the picture
    for (int tick = 0; tick < 60; ++tick)
        gameOver->update();
    ASSERT_FALSE(gameOver->finished);
    submitOwedHiscore();
    submitOwedHiscore();
    std::vector<RecordedRequest> seen = servers->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].body.find("&name=Ada&topscore=12450&awards=2&"), std::string::npos) << seen[1].body;
    EXPECT_EQ(readFileBytes(gProfilesPath), written);
}

// The finished game is written off the moment its last life goes, so that
// closing the window (or a crash, or a kill) while "GAME OVER" shows cannot
// hand it back on the next start. A life lost with lives left writes
// nothing: a quit gives it back.
TEST_F(LevelFlowSteps, TheLastLifeWritesTheNewGameAtOnce)
{
    playingLevel(7);
    gProfileStore->current.lives = 2;
    gProfileStore->current.score = 12000;
    gProfileStore->current.awards[AWARD_QUICK_BOSS] = 1;
    gProfileStore->setNoLossStreak(2);
    ASSERT_TRUE(gProfileStore->save(0));
    const std::string played = readFileBytes(gProfilesPath);
    gLevelScore = 450;

    // An enemy shot finds the ship with 10 energy left.
    CCollideableObject* shot = gObjectLists[LIST_LASERS]->head->collideable();
    shot->kind = 1;
    shot->damage = 1;
    auto shootDown = [shot] {
        gHero->invulnerable = false;
        gHero->energy = 10;
        gHero->hit = true;
        gHero->hitBy = shot;
        gHero->hitByCategory = CATEGORY_LASER;
        gHero->update();
    };
    shootDown();
    ASSERT_EQ(gLevelLivesDelta, -1);
    EXPECT_TRUE(running(ACT_GAME_OVER).empty());
    EXPECT_EQ(readFileBytes(gProfilesPath), played);

    shootDown();
    std::vector<CActivity*> over = running(ACT_GAME_OVER);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_FLOAT_EQ(over[0]->delay, 120) << "the pause has not begun";
    auto expectNewGameOnDisk = [](const char* when) {
        SCOPED_TRACE(when);
        std::string bytes = readFileBytes(gProfilesPath);
        ASSERT_EQ(bytes.size(), 160u);
        std::int32_t lives, score, energy, level, streak;
        std::memcpy(&lives, &bytes[24], 4);
        std::memcpy(&score, &bytes[28], 4);
        std::memcpy(&energy, &bytes[32], 4);
        std::memcpy(&level, &bytes[36], 4);
        std::memcpy(&streak, &bytes[60], 4);
        EXPECT_EQ(bytes[0], 1) << "still the selected profile";
        EXPECT_STREQ(bytes.c_str() + 1, "Ada");
        EXPECT_EQ(lives, 3);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(energy, 100);
        EXPECT_EQ(level, 1);
        EXPECT_EQ(bytes.substr(40, 20), std::string(20, '\0')) << "no awards";
        EXPECT_EQ(streak, 2) << "the streak carries over";
        LogCapture log;
        CProfileStore reader;
        reader.open();
        EXPECT_EQ(reader.current.level, 1);
        EXPECT_FALSE(log.contains("damaged")) << "its guard agrees";
    };
    expectNewGameOnDisk("when the last life is lost");
    EXPECT_EQ(gProfileStore->current.score, 12000) << "the finished game stays in hand for the hiscore";
    EXPECT_EQ(gProfileStore->current.awards[AWARD_QUICK_BOSS], 1);

    // A level that ends during the pause writes no level over it.
    startActivity(ACT_SAVING_INDICATOR, -1, 0);
    stepFrame();
    expectNewGameOnDisk("after a save during the pause");

    ASSERT_GT(updatesUntilFinished(over[0]), 0);
    EXPECT_EQ(gLastScore, 12450);
    expectNewGameOnDisk("after the pause");
}

// A display still running when the game ends would go on over the title
// and resume the level's track there.
TEST_F(LevelFlowSteps, TheFadeAfterGameOverEndsARunningAwardDisplay)
{
    TitleTest::useTitleArchives("game-over-fade");
    playingLevel(3);
    gStateSwitch.switchTo(gPlayListener);
    awardAchievement(AWARD_QUICK_LEVEL);
    ASSERT_TRUE(gLevelAwards[AWARD_QUICK_LEVEL]);
    stepAchievementDisplay(); // the display takes the award and its listener
    ASSERT_TRUE(gAwardListenerAdded);
    int action = FADE_GAME_OVER;
    CActivity* fade = startActivity(ACT_FADE_OUT, -1, 0, &action);
    updatesUntilFinished(fade);
    EXPECT_FALSE(gAwardListenerAdded);
    EXPECT_TRUE(gAwardReady);
    EXPECT_TRUE(gAwardQueue.empty());
    int delayBefore = gAwardDelayFrames;
    stepFrames(3);
    EXPECT_EQ(gAwardDelayFrames, delayBefore) << "the award listener no longer runs";
    EXPECT_EQ(gAwardShieldNode->getParent(), nullptr);
}

// The fade's action sends every activity home, the fade included, and the
// title's music fade-out takes an activity from the pool again: when that is
// the fade's own object, the fade must not finish it afterwards, or the
// title music would never fade out.
TEST_F(LevelFlowSteps, AFadeReusedByItsOwnActionStaysWhatTheActionMadeIt)
{
    if (!runsInOwnProcess())
        GTEST_SKIP() << "ran alone in a process of its own: it records sound";
    TitleTest::useTitleArchives("fade-reused");
    ASSERT_TRUE(openWaveWriter("tune.oo", 2.0));
    CSound* tune = new CSound("tune.oo");
    delete gMusicTable[0];
    gMusicTable[0] = tune;
    gCurrentTrack = 0;
    tune->play(true);
    ASSERT_TRUE(tune->isPlaying());

    gInGame = false;
    gInMenu = true;
    int action = FADE_TO_TITLE;
    CActivity* fade = startActivity(ACT_FADE_OUT, -1, 0, &action);
    gObjectLists[LIST_ACTIVITIES]->cursor = nullptr; // the pool's next take wraps to its head
    for (int tick = 0; tick < 21; ++tick)
        fade->update();
    ASSERT_EQ(fade->kind, ACT_MUSIC_STOP) << "the title's fade-out got the fade's object";
    EXPECT_FALSE(fade->finished);
    for (int tick = 0; tick < 46; ++tick)
        fade->update();
    EXPECT_TRUE(fade->finished);
    EXPECT_FALSE(tune->isPlaying());
    EXPECT_EQ(gCurrentTrack, -1);
    shutdownAudio();
}

TEST_F(LevelFlowSteps, TheSavingIndicatorShowsWhileTheProfileIsWrittenAndASecondAfter)
{
    CActivity* indicator = startActivity(ACT_SAVING_INDICATOR, -1, 0);
    ASSERT_TRUE(gSavingIndicatorRunning);
    EXPECT_EQ(gSavingNode->getParent(), gRootNode);
    gCameraPos = Ogre::Vector3(400, 850, 5000);
    int frames = 0;
    while (!indicator->finished && frames < 400) {
        stepFrame(); // the save listener runs beside it
        indicator->update();
        ++frames;
        if (frames == 20) {
            EXPECT_FLOAT_EQ(gSavingAlpha, 1) << "faded in after 20 ticks";
        }
    }
    EXPECT_TRUE(gSaveFinished);
    EXPECT_FALSE(gSavingIndicatorRunning);
    // The write in the first frame, a second of showing, 20 ticks of fading out.
    EXPECT_NEAR(frames, 1 + 61 + 20, 2);
    EXPECT_EQ(gSavingNode->getPosition(), Ogre::Vector3(780, 120, 5275));
    EXPECT_FLOAT_EQ(gSavingBillboard->getColour().a, 0);
    indicator->deactivate();
    EXPECT_EQ(gSavingNode->getParent(), nullptr);
}

// A second indicator while one shows is refused; its end must not take the
// running one's picture off the screen.
TEST_F(LevelFlowSteps, ARefusedSavingIndicatorLeavesTheRunningOnesPicture)
{
    CActivity* shown = startActivity(ACT_SAVING_INDICATOR, -1, 0);
    CActivity* refused = startActivity(ACT_SAVING_INDICATOR, -1, 0);
    ASSERT_TRUE(refused->finished);
    walkNonCollideables(); // sends the refused one home
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        ASSERT_NE(node->nonCollideable(), refused);
    EXPECT_FALSE(shown->finished);
    EXPECT_EQ(gSavingNode->getParent(), gRootNode);
}
