// The title menu's animations on the headless world, moving the real title
// scene of a real main menu.

#include "tests/headless/HudHeadless.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameTime.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "menu/MainMenu.h"
#include "menu/MenuScene.h"
#include "menu/UiDocument.h"
#include "resources/ProfileStore.h"
#include "tests/support/GameWorld.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestPaths.h"

#include <OgreBillboard.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// Gives each test a fresh profile store and title menu. The tests start an activity and call its
// update themselves, so no other one advances meanwhile. Counts are at 60 updates a second. For
// the logo's flight and the page turn the first update stands at time zero, so a move of 420 steps
// ends on update 421.
class MenuAnimationSteps : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        gUiPath = gameDir() + "/res_rocket/";
        HudTest::addFolderGroup("Rocket", gUiPath);
        gWindowWidth = 800;
        gWindowHeight = 600;
        // The directory carries the running test's name, so the tests of this fixture do not share
        // a profile file.
        gProfilesPath = makeScratchDir(std::string("menu-animations-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "profiles.dat";
        delete gProfileStore;
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        // A failure here leaves SetUp before the menu is built. The test body is then skipped, but
        // TearDown still runs.
        ASSERT_TRUE(gProfileStore->create("Ada"));
        // These globals outlive a test, so they are set before the menu's constructor runs instead
        // of keeping what the last test left.
        gProfileChosen = false;
        gGameStartedOnce = false;
        gUpdateAvailable = false;
        gIntroDone = true;
        gInMenu = true;
        gPaused = false;
        gSpeedFactor = 1;
        gMenuMode = MENU_TITLE;
        // The instructions' pages come with the title's archives.
        standInMaterials({"page1", "page2", "page3", "page4"});
        gMainMenu = new CMainMenu(MENU_TITLE);
        returnEverythingHome(); // the title's own fade-in is not looked at here
    }

    void TearDown() override
    {
        returnEverythingHome();
        delete gMainMenu;
        gMainMenu = nullptr;
    }

    // Walks the active list from its head and gives the first unfinished entry of that kind, or
    // null if there is none. The cast relies on the caller passing an ACT_ value. With two of one
    // kind running, only the pointer from startActivity tells them apart.
    static CActivity* runningOf(int type)
    {
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
            if (node->nonCollideable()->kind == type && !node->nonCollideable()->finished)
                return static_cast<CActivity*>(node->nonCollideable());
        return nullptr;
    }

    // Does not look at finished, so the callers split their counts to stop just before the update
    // that should end a move.
    static void updateTimes(CActivity* activity, int times)
    {
        for (int i = 0; i < times; ++i)
            activity->update();
    }
};

void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST_F(MenuAnimationSteps, TheLogoFliesInThenHoversAndItsBadgeFadesIn)
{
    Ogre::SceneNode* logo = gMainMenu->logoNode;
    const Ogre::Quaternion start = logo->getOrientation();
    CActivity* flight = startActivity(ACT_TITLE_LOGO, -1, 0);
    CActivity* shake = runningOf(ACT_CAMERA_SHAKE);
    ASSERT_NE(shake, nullptr);
    EXPECT_FLOAT_EQ(shake->delay, 90) << "the camera shakes as the logo passes";
    EXPECT_FLOAT_EQ(gShakeTarget, 7);

    // Update 211 is step 210 of 420. Ending at x = 400, a flight that is at 250 after three
    // quarters of its way began at -200: -200 + 0.75 * 600 = 250.
    updateTimes(flight, 211);
    EXPECT_NEAR(logo->getPosition().x, 250, 1e-2) << "three quarters of the way at half time";
    updateTimes(flight, 209);
    EXPECT_FALSE(flight->finished);
    flight->update();
    ASSERT_TRUE(flight->finished) << "seven seconds";
    expectNear(logo->getPosition(), Ogre::Vector3(400, 50, 100), 0.01f);
    // Multiplying on the right turns the logo about its own Z axis, starting from the orientation
    // it had before the flight.
    Ogre::Quaternion rolled = start * Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Z);
    EXPECT_TRUE(logo->getOrientation().equals(rolled, Ogre::Degree(0.1f)));
    ASSERT_NE(gMainMenu->mainMenuDocument, nullptr);
    EXPECT_TRUE(gMainMenu->mainMenuDocument->isVisible()) << "the main menu comes with the logo";

    CActivity* hover = runningOf(ACT_LOGO_HOVER);
    ASSERT_NE(hover, nullptr);
    const float restY = logo->getPosition().y;
    updateTimes(hover, 301);
    EXPECT_NEAR(logo->getPosition().y, restY + 50, 0.5f);
    updateTimes(hover, 300);
    EXPECT_NEAR(logo->getPosition().y, restY + 100, 0.5f);
    // This makes 1202 updates in all, just past the full cycle of 1200, which the tolerance of 1
    // allows for.
    updateTimes(hover, 601);
    EXPECT_NEAR(logo->getPosition().y, restY, 1.0f) << "and back down again";
    EXPECT_FALSE(hover->finished);

    CActivity* badge = runningOf(ACT_BILLBOARD_FADE_IN);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(gMainMenu->billboard->getColour().a, 0);
    updateTimes(badge, 50);
    EXPECT_NEAR(gMainMenu->billboard->getColour().a, 0.5f, 1e-3);
    int more = 0;
    // The limit keeps a badge that never finishes from hanging the test; more would then be 100
    // and fail the check below.
    while (!badge->finished && more < 100) {
        badge->update();
        ++more;
    }
    EXPECT_NEAR(more, 50, 1);
    EXPECT_FLOAT_EQ(gMainMenu->billboardAlpha, 1);
}

TEST_F(MenuAnimationSteps, TheTitleCameraSwaysAboutItsRestingPlace)
{
    const Ogre::Vector3 rest = gCameraNode->getPosition();
    const Ogre::Quaternion down = gMenuCameraOrientation;
    CActivity* sway = startActivity(ACT_MENU_CAMERA_SWAY, -1, 0);
    // 100 up and down again every 20 seconds.
    struct Case {
        // Counts are totals, and the loop runs only the difference to the row before: 300, 300,
        // then 600 updates.
        int updates; // since the start
        float height;
    } cases[] = {{300, 50}, {600, 100}, {1200, 0}};
    int done = 0;
    for (const Case& c : cases) {
        updateTimes(sway, c.updates - done);
        done = c.updates;
        EXPECT_NEAR(gMenuSwayOffset, c.height, 0.5f) << c.updates;
        EXPECT_NEAR(gCameraNode->getPosition().y, rest.y + c.height, 0.5f);
    }
    // The turn: 0 to 2 degrees in 7 seconds, then to -2 in the next 7.
    CActivity* turn = startActivity(ACT_MENU_CAMERA_SWAY, -1, 0);
    // The turn is measured on a new activity, so its counts start again from zero; the first one
    // is not updated any more.
    sway->finished = true;
    struct Angle {
        int updates;
        float degrees;
    } angles[] = {{420, 2}, {840, -2}, {1260, 2}};
    done = 0;
    for (const Angle& a : angles) {
        updateTimes(turn, a.updates - done);
        done = a.updates;
        Ogre::Quaternion expected = down * Ogre::Quaternion(Ogre::Degree(a.degrees), Ogre::Vector3::UNIT_Y);
        EXPECT_TRUE(gCameraNode->getOrientation().equals(expected, Ogre::Degree(0.05f))) << a.updates;
    }

    // While the camera shakes, the sway only tells the shake where to swing.
    gShakeRunning = true;
    // Cleared so that the comparison below shows that the update wrote the position, not that an
    // earlier one left it there.
    gCameraPos = Ogre::Vector3::ZERO;
    const Ogre::Vector3 before = gCameraNode->getPosition();
    turn->update();
    EXPECT_EQ(gCameraPos, gMenuCameraPos);
    EXPECT_EQ(gCameraNode->getPosition(), before);
}

TEST_F(MenuAnimationSteps, APageTurnBringsTheWantedPageInAndTheShownOneOut)
{
    Ogre::SceneNode* first = gMainMenu->pageNodes[0];
    Ogre::SceneNode* second = gMainMenu->pageNodes[1];
    const float x = first->getPosition().x;
    CActivity* turn = startActivity(ACT_PAGE_SWAP, -1, 0);
    EXPECT_TRUE(gPageSwapRunning);
    // The second start must come while the first turn is still running; it is refused by being
    // finished at once.
    EXPECT_TRUE(startActivity(ACT_PAGE_SWAP, -1, 0)->finished) << "one turn at a time";
    updateTimes(turn, 60);
    EXPECT_FALSE(turn->finished);
    turn->update();
    EXPECT_TRUE(turn->finished) << "one second";
    EXPECT_EQ(first->getPosition(), Ogre::Vector3(x, 250, 300));
    EXPECT_EQ(gMainMenu->shownPage, 1);
    EXPECT_FALSE(gPageSwapRunning);

    EXPECT_TRUE(startActivity(ACT_PAGE_SWAP, -1, 0)->finished) << "the page wanted is shown already";

    // Pages count from 1 and the arrays from 0, so page 2 uses pageMaterials[1]. The incoming page
    // has its material before the first update.
    gMainMenu->currentPage = 2;
    turn = startActivity(ACT_PAGE_SWAP, -1, 0);
    EXPECT_EQ(gMainMenu->pageEntities[1]->getSubEntity(0)->getMaterialName(), gMainMenu->pageMaterials[1]);
    // Update 31 is step 30 of 60. One node comes down from 2000 to 250 while the other goes up, so
    // both pass 1125 together.
    updateTimes(turn, 31);
    EXPECT_NEAR(second->getPosition().y, (2000 + 250) / 2.0f, 1e-2) << "half way at half time";
    EXPECT_NEAR(first->getPosition().y, (2000 + 250) / 2.0f, 1e-2);
    updateTimes(turn, 30);
    EXPECT_TRUE(turn->finished);
    // Compared without a tolerance, so the last update must land on the exact resting places.
    EXPECT_EQ(second->getPosition(), Ogre::Vector3(x, 250, 300));
    EXPECT_EQ(first->getPosition(), Ogre::Vector3(x, 2000, -1000));
    EXPECT_EQ(gMainMenu->shownPage, 2);
    EXPECT_EQ(gMainMenu->frontPageNode, 2);
}
