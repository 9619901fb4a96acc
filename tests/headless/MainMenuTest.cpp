// The menus on the headless world: the real documents and font faces, the
// real profile store over a scratch "profiles.dat", the real activity pool
// and HUD captions; forms are answered by clicking their buttons through the
// menu's context, as the player does.

#include "HudHeadless.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LoaderFrameListener.h"
#include "app/MenuFrameListener.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayerNotices.h"
#include "app/StateFlags.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "hud/Caption.h"
#include "menu/MainMenu.h"
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiElement.h"
#include "menu/UiFrameListener.h"
#include "menu/UiKeys.h"
#include "online/Endpoints.h"
#include "resources/ProfileStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GameWorld.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/OnlineService.h"
#include "tests/support/Patience.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UiControls.h"

#include <OgreEntity.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace TestSupport;

namespace {

// Gives each test an empty profile store in a folder of its own, the flags of a program just
// started and sitting at its title, and helpers that act through the menu's context. The menu
// itself is not made here; a test calls open() once its flags are set.
class MainMenuTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        HudTest::ensureHudCaptions();
        // The pools and active lists outlive a test. An activity left running would be found by
        // running() and taken for one the new menu started.
        returnEverythingHome();
        clearActivityFlags();
        gUiPath = gameDir() + "/res_rocket/";
        HudTest::addFolderGroup("Rocket", gUiPath);
        gWindowWidth = 800;
        gWindowHeight = 600;
        // The game keeps its profiles and its installation identifier in
        // its own folder: this test's is a scratch folder.
        gBaseDir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The path has to be set before the new store opens, or the store would work on the file
        // of the test before.
        gProfilesPath = gBaseDir + "profiles.dat";
        delete gProfileStore;
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        // These flags are process-wide and other tests change them, so each is set here instead of
        // relying on its initial value.
        gProfileChosen = false;
        gGameStartedOnce = false;
        gUpdateAvailable = false;
        gNoJoystick = true;
        gKeyboardControl = true;
        gPaused = false;
        gIntroDone = true;
        gInMenu = true;
        gInGame = false;
        gResumePlay = false;
        gSpeedFactor = 1;
    }

    void TearDown() override
    {
        // Deleting a null menu is harmless, which covers tests where the loader has already taken
        // it away. Clearing the pointer keeps the next open() from deleting it twice.
        delete gMainMenu;
        gMainMenu = nullptr;
        gStateSwitch.leave();
    }

    // Replaces the menu, so every document and element pointer taken from the one before is dead
    // afterwards; tests fetch them again. The flags that decide what is shown must be set before
    // the call. The update at the end lays the documents out, without which controls have no box
    // to click.
    CMainMenu* open(int mode)
    {
        delete gMainMenu;
        gMenuMode = mode;
        gMainMenu = new CMainMenu(mode);
        gRocketContext->update();
        return gMainMenu;
    }

    // Looks a control up by its value attribute, not its label; the result is null when there is
    // none, which click() accepts.
    static UiElement* button(UiDocument* document, const std::string& value)
    {
        return findInput(document->root(), value);
    }

    // Clicks the control as the player does; false when it is not on screen.
    static bool click(UiElement* control)
    {
        // An earlier step may have shown or hidden documents, so the layout is refreshed before
        // the control's box is read.
        gRocketContext->update();
        if (!control || !control->placed || control->visibleBox.empty())
            return false;
        const UiBox& box = control->visibleBox;
        // The button events carry no coordinates and go to whatever the pointer is over, so the
        // move to the middle of the box must come first.
        gRocketContext->processMouseMove(box.x + box.width / 2, box.y + box.height / 2, 0);
        gRocketContext->processMouseButtonDown(0, 0);
        gRocketContext->processMouseButtonUp(0, 0);
        return true;
    }

    // True means only that the control was there and got the click; whether the menu acted on it
    // is for the test to check.
    static bool press(UiDocument* document, const std::string& value)
    {
        return document && click(button(document, value));
    }

    // Sends one event per byte to whatever has the focus. Tests call it without clicking the name
    // field, so they also rely on the form giving it the focus. The cast keeps bytes above 127
    // from turning negative.
    static void type(const std::string& text)
    {
        for (char c : text)
            gRocketContext->processTextInput(static_cast<unsigned char>(c));
    }

    // A document the menu did not make counts as not shown.
    static bool shown(UiDocument* document) { return document && document->isVisible(); }

    // The activity of that type the menu started, null when none runs.
    static CActivity* running(int type)
    {
        // Finished activities can still be in the list until they are taken home, so they are
        // passed over. The cast requires that the list holds nothing but activities.
        for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next) {
            CActivity* activity = static_cast<CActivity*>(node->nonCollideable());
            if (activity->kind == type && !activity->finished)
                return activity;
        }
        return nullptr;
    }

    // Whether the root still calls the menu's frame listener: a registered
    // listener whose run flag is cleared stops the frame. (Only while no
    // loader is registered, which would take the menu away in that frame.)
    static bool menuListenerRegistered()
    {
        // Firing the event runs the other registered listeners as well, and one of them stopping
        // the frame would read as a yes. The flag is left at true, so a test that wants to know
        // whether the menu cleared it has to look before calling this.
        gMainMenu->rocketListener->running = false;
        Ogre::FrameEvent event;
        const bool stopped = !gRoot->_fireFrameStarted(event);
        gMainMenu->rocketListener->running = true;
        return stopped;
    }

    // A failing ASSERT here leaves this helper, not the test that called it. Each profile created
    // becomes the current one, so the last name is current at the end.
    static void createProfiles(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(gProfileStore->create(name)) << name;
    }

    // Reads the list of the menu that is open now, so it needs an earlier open().
    static std::string listText()
    {
        return gMainMenu->profilesDocument->elementById("profilesform")->innerText();
    }
};

} // namespace

TEST_F(MainMenuTest, TheTitleShowsTheFormTheProfilesCallFor)
{
    struct Case {
        const char* what;
        bool profileExists;
        bool chosen;
        bool update;
        bool newProfile, profiles, message;
    };
    // The order of the rows matters, since the store is kept between them. The first needs it
    // empty; the second adds Ann, who stays. In the last row a profile exists although its flag is
    // false, and the offer must still come before the list.
    const Case cases[] = {
        {"first run", false, false, false, true, false, false},
        {"profiles, none chosen", true, false, false, false, true, false},
        {"profile chosen", true, true, false, false, false, false},
        {"update on offer", false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.profileExists && gProfileStore->usedCount == 0)
            createProfiles({"Ann"});
        gProfileChosen = c.chosen;
        gUpdateAvailable = c.update;
        CMainMenu* menu = open(MENU_TITLE);
        EXPECT_EQ(shown(menu->newProfileDocument), c.newProfile);
        EXPECT_EQ(shown(menu->profilesDocument), c.profiles);
        EXPECT_EQ(shown(menu->messageDocument), c.message);
        // Opening the title does not show the main menu, not even with a profile chosen; that
        // takes a separate showMainMenuForm().
        EXPECT_FALSE(shown(menu->mainMenuDocument));
        EXPECT_TRUE(shown(menu->cursorDocument));
        EXPECT_EQ(menu->newProfileDocument->elementById("title")->innerText(), "New Profile");
        EXPECT_EQ(menu->profilesDocument->elementById("title")->innerText(), "Existing profiles");
        EXPECT_EQ(menu->mainMenuDocument->elementById("title")->innerText(), "Main Menu");
        // The title borrows the lives caption for this text.
        EXPECT_EQ(gLivesCaption->text, "v1.0");
        EXPECT_FLOAT_EQ(gHudLayer->alphaModifier, 1.0f);
    }
}

TEST_F(MainMenuTest, DecliningTheUpdateOfferLeadsToTheFormThatIsDue)
{
    gUpdateAvailable = true;
    CMainMenu* menu = open(MENU_TITLE);
    UiDocument* offer = menu->messageDocument;
    EXPECT_EQ(offer->elementById("title")->innerText(), "Newer version available");
    EXPECT_EQ(offer->elementById("leftbtn")->innerText(), "Yes");
    EXPECT_EQ(offer->elementById("rightbtn")->attribute("value"), "no");
    ASSERT_TRUE(press(offer, "no"));
    EXPECT_FALSE(shown(offer));
    // No profile exists yet, so the form due after the answer is the one for a new profile.
    EXPECT_TRUE(shown(menu->newProfileDocument));

    // With a profile chosen and a game played, the loader's main menu waits
    // for the answer instead of showing beside the offer.
    createProfiles({"Ann"});
    gProfileChosen = true;
    menu = open(MENU_TITLE);
    // The request is remembered while the offer is open: the form stays hidden now and appears
    // once the offer is declined.
    menu->showMainMenuForm();
    EXPECT_FALSE(shown(menu->mainMenuDocument));
    ASSERT_TRUE(press(menu->messageDocument, "no"));
    EXPECT_TRUE(shown(menu->mainMenuDocument));

    // Accepting ends the program after the frame, once a browser has the
    // page.
    useRecordingBrowser(makeScratchDir("menu-offer-browser"));
    useOnlineSettings("", "http://127.0.0.1:8123", "", "");
    menu = open(MENU_TITLE);
    ASSERT_TRUE(press(menu->messageDocument, "yes"));
    // Clearing the listener's run flag is what ends the program. The listener then returns false
    // at the next frame start and Ogre's loop stops, which the event below shows.
    EXPECT_FALSE(menu->rocketListener->running);
    Ogre::FrameEvent event;
    EXPECT_FALSE(gRoot->_fireFrameStarted(event));
}

TEST_F(MainMenuTest, ANameTypedAndConfirmedBecomesTheSelectedProfile)
{
    CMainMenu* menu = open(MENU_TITLE);
    type("Zoe");
    ASSERT_TRUE(press(menu->newProfileDocument, "ok"));
    EXPECT_FALSE(shown(menu->newProfileDocument));
    ASSERT_TRUE(shown(menu->profilesDocument));
    EXPECT_EQ(gProfileStore->usedCount, 1);
    EXPECT_EQ(std::string(gProfileStore->current.name), "Zoe");
    // The line also fixes what a new profile starts with: level 1, 3 lives, 100 energy and none of
    // the 8 achievements.
    EXPECT_NE(listText().find("Zoe score: 0 level: 1 lives: 3 energy: 100 achievements: 0/8"),
              std::string::npos)
        << listText();

    // Create New brings the empty form back; Enter confirms too.
    ASSERT_TRUE(press(menu->profilesDocument, "create"));
    ASSERT_TRUE(shown(menu->newProfileDocument));
    // The form is reused, so the name typed before must not still be in its field.
    EXPECT_EQ(menu->newProfileDocument->elementById("profilename")->attribute("value"), "");
    type("Max");
    gRocketContext->processKeyDown(KI_RETURN, 0);
    EXPECT_EQ(gProfileStore->usedCount, 2);
    // Opened at its end, the file gives its size through tellg. The store is still open here, so
    // the 320 bytes for two profiles must have been written out as they were created, not on
    // closing.
    std::ifstream file(gProfilesPath, std::ios::binary | std::ios::ate);
    EXPECT_EQ(file.tellg(), 320);
}

TEST_F(MainMenuTest, ARefusedNameBringsTheFormBackWithTheFieldCleared)
{
    CMainMenu* menu = open(MENU_TITLE);
    UiElement* field = menu->newProfileDocument->elementById("profilename");
    // The same form serves all four names. If the field were not cleared, the spaces of one round
    // would be added to those of the next. The empty name stands for OK pressed without typing.
    for (const char* name : {"", " ", "   ", "        "}) {
        SCOPED_TRACE(std::string("name '") + name + "'");
        LogCapture log;
        type(name);
        ASSERT_TRUE(press(menu->newProfileDocument, "ok"));
        EXPECT_TRUE(shown(menu->newProfileDocument));
        EXPECT_FALSE(shown(menu->profilesDocument));
        EXPECT_EQ(field->attribute("value"), "");
        EXPECT_EQ(gProfileStore->usedCount, 0);
        EXPECT_FALSE(log.contains("could not be written")) << "a refused name is no failed write";
    }
}

TEST_F(MainMenuTest, ANameIsListedAndKeptWithoutTheSpacesAroundIt)
{
    CMainMenu* menu = open(MENU_TITLE);
    // The space inside the name must survive; the ones before and after it go.
    type("   Zed Two  ");
    ASSERT_TRUE(press(menu->newProfileDocument, "ok"));
    ASSERT_TRUE(shown(menu->profilesDocument));
    // A radio button's value is the index of the profile's record, so the first profile has "0".
    UiElement* radio = findInput(menu->profilesDocument->root(), "0");
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->innerText(), "Zed Two");
    EXPECT_EQ(std::string(gProfileStore->current.name), "Zed Two");
}

TEST_F(MainMenuTest, ANameWithMarkupCharactersIsListedAsText)
{
    // The name contains a tag, an ampersand and quotes. Put into the list's markup as it stands,
    // it would become a bold element and lose these characters from the text.
    const std::string name = "<b>&\"x\"</b>";
    CMainMenu* menu = open(MENU_TITLE);
    type(name);
    ASSERT_TRUE(press(menu->newProfileDocument, "ok"));
    ASSERT_TRUE(shown(menu->profilesDocument));
    EXPECT_NE(listText().find(name + " score: 0"), std::string::npos) << listText();
    UiElement* radio = findInput(menu->profilesDocument->root(), "0");
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->innerText(), name);
    // One child is the text itself; a second would mean that part of the name was read as markup.
    EXPECT_EQ(radio->children.size(), 1u) << "the name made no element";
}

TEST_F(MainMenuTest, ProceedSelectsTheChosenProfileAndStartsTheLogo)
{
    createProfiles({"Ann", "Bob", "Cy"});
    // Creating the three leaves Cy current, so Ann is selected to start with. The first Proceed
    // then shows that a profile selected in the store is not enough: one must be chosen in the
    // list.
    gProfileStore->select(0);
    CMainMenu* menu = open(MENU_TITLE);
    UiDocument* list = menu->profilesDocument;
    ASSERT_TRUE(press(list, "proceed"));
    EXPECT_TRUE(shown(list)) << "nothing chosen: the list again";
    EXPECT_FALSE(gProfileChosen);

    ASSERT_TRUE(click(findInput(list->root(), "1")));
    ASSERT_TRUE(press(list, "proceed"));
    EXPECT_TRUE(gProfileChosen);
    EXPECT_FALSE(shown(list));
    EXPECT_EQ(gProfileStore->activeIndex, 1);
    EXPECT_EQ(std::string(gProfileStore->current.name), "Bob");
    EXPECT_NE(running(ACT_MENU_CAMERA_SWAY), nullptr);
    EXPECT_NE(running(ACT_TITLE_LOGO), nullptr);
    // Sway and logo are both started, and the menu keeps hold of the logo as its last activity.
    EXPECT_EQ(menu->lastActivity, running(ACT_TITLE_LOGO));
}

TEST_F(MainMenuTest, ProceedOnAFreedRecordKeepsTheList)
{
    createProfiles({"Ann", "Bob"});
    CMainMenu* menu = open(MENU_TITLE);
    UiDocument* list = menu->profilesDocument;
    // The choice is made while the record still exists, so the list goes on offering an index that
    // the store has since freed. Proceed has to ask the store instead of trusting the list.
    ASSERT_TRUE(click(findInput(list->root(), "0")));
    gProfileStore->erase(0); // gone behind the list's back
    ASSERT_TRUE(press(list, "proceed"));
    EXPECT_FALSE(gProfileChosen);
    EXPECT_TRUE(shown(list));
    EXPECT_EQ(running(ACT_TITLE_LOGO), nullptr);
}

TEST_F(MainMenuTest, DeleteErasesTheChosenProfileAndRebuildsTheList)
{
    createProfiles({"Ann", "Bob"});
    CMainMenu* menu = open(MENU_TITLE);
    UiDocument* list = menu->profilesDocument;
    ASSERT_TRUE(press(list, "delete"));
    EXPECT_EQ(gProfileStore->usedCount, 2) << "nothing chosen: nothing erased";
    // The button is looked up at the moment of use, because the list's elements are made anew when
    // it is rebuilt; the document itself stays.
    ASSERT_TRUE(click(findInput(list->root(), "0")));
    ASSERT_TRUE(press(list, "delete"));
    EXPECT_EQ(gProfileStore->usedCount, 1);
    EXPECT_TRUE(shown(list));
    EXPECT_EQ(listText().find("Ann"), std::string::npos);
    EXPECT_NE(listText().find("Bob"), std::string::npos);
}

TEST_F(MainMenuTest, TheMainMenuOffersFullscreenOnlyInAWindow)
{
    const std::string entries =
        "<input type=\"submit\" value=\"start\">Start</input><br /><input type=\"submit\" "
        "value=\"instructions\">Instructions</input><br /><input type=\"submit\" "
        "value=\"hiscore\">Hiscore</input><br /><input type=\"submit\" value=\"credits\">Credits</input>"
        "<br /><br />";
    EXPECT_EQ(entries.size(), 244u);
    CMainMenu* menu = open(MENU_TITLE);
    menu->showMainMenuForm();
    UiDocument* mainMenu = menu->mainMenuDocument;
    EXPECT_TRUE(shown(mainMenu));
    // innerText joins the labels without spaces, so this one string checks which entries there are
    // and their order.
    EXPECT_EQ(mainMenu->elementById("mainmenuform")->innerText(),
              "StartInstructionsHiscoreCreditsFullscreenQuit");
    gRocketContext->update();
    // An entry can be in the document and still have no place on screen; click() would refuse it.
    for (const char* value : {"start", "instructions", "hiscore", "credits", "fullscreen", "quit"})
        EXPECT_TRUE(button(mainMenu, value)->placed) << value;
    // Hiscore leaves the player in the menu, so the form must be shown and take a second click,
    // which the quit below supplies.
    ASSERT_TRUE(press(mainMenu, "hiscore"));
    EXPECT_TRUE(shown(mainMenu)) << "the menu is armed again";
    ASSERT_TRUE(press(mainMenu, "quit"));
    EXPECT_FALSE(menu->rocketListener->running);
}

TEST_F(MainMenuTest, StartGoesToTheGameOrFirstToTheControllerChoice)
{
    struct Case {
        const char* what;
        bool noJoystick;
        const char* choice; // on the controller form, or null
        bool keyboard;
    };
    const Case cases[] = {
        {"no joystick", true, nullptr, true},
        {"joystick, keyboard chosen", false, "keyboard", true},
        {"joystick, joystick chosen", false, "joystick", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sends the previous round's fade home; otherwise it would be found below and hide that
        // this round started none.
        returnEverythingHome();
        gNoJoystick = c.noJoystick;
        // Set to the opposite of what the case expects, so the check further down passes only if
        // the menu sets it.
        gKeyboardControl = !c.keyboard;
        CMainMenu* menu = open(MENU_TITLE);
        menu->showMainMenuForm();
        ASSERT_TRUE(press(menu->mainMenuDocument, "start"));
        if (c.choice) {
            EXPECT_FALSE(shown(menu->mainMenuDocument));
            ASSERT_TRUE(shown(menu->controllerDocument));
            // While the controller question is open, the game must not be on its way yet.
            EXPECT_EQ(running(ACT_FADE_OUT), nullptr);
            ASSERT_TRUE(press(menu->controllerDocument, c.choice));
        }
        EXPECT_EQ(gKeyboardControl, c.keyboard);
        CActivity* fade = running(ACT_FADE_OUT);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->fadeAction, FADE_START_GAME);
        EXPECT_FALSE(shown(menu->cursorDocument)) << "the fade hides the cursor";
        EXPECT_FALSE(shown(menu->mainMenuDocument));
        EXPECT_FALSE(shown(menu->controllerDocument));
    }
}

TEST_F(MainMenuTest, StartingWithEveryActivityBusyStartsNothing)
{
    CMainMenu* menu = open(MENU_TITLE);
    menu->showMainMenuForm();
    // Empties the activity pool until takeNext gives null. The objects go to the active list, so
    // cleaning up can still find them, and the menu has no activity left for its fade.
    while (CObjectNode* node = gObjectLists[LIST_ACTIVITIES]->takeNext())
        gActiveNonCollideables->moveIn(node);
    ASSERT_TRUE(press(menu->mainMenuDocument, "start"));
    // The click itself goes through; the menu must cope with getting no activity and keep none as
    // its last.
    EXPECT_EQ(menu->lastActivity, nullptr);
}

TEST_F(MainMenuTest, InstructionsTurnPagesWithinOneToFour)
{
    CMainMenu* menu = open(MENU_TITLE);
    menu->showMainMenuForm();
    ASSERT_TRUE(press(menu->mainMenuDocument, "instructions"));
    EXPECT_TRUE(gMenuPanActive);
    EXPECT_NE(running(ACT_PAGE_SWAP), nullptr);
    EXPECT_FALSE(shown(menu->instructionsDocument)) << "shown when the pan ends";
    // A pan takes 62 updates, the number the next test counts. They are called by hand because no
    // frame runs here.
    for (int i = 0; i < 62; ++i)
        menu->updatePan();
    ASSERT_TRUE(shown(menu->instructionsDocument));
    UiDocument* page = menu->instructionsDocument;
    EXPECT_EQ(page->elementById("page")->innerText(), "1/4");

    struct Step {
        const char* button;
        bool swapRunning;
        int page;
    };
    // Traced from page 1: prev stays at 1, next gives 2, next during a swap is ignored, then come
    // 3 and 4, and the last next stays at 4. The flag is set for each step, since without frames
    // no swap would end by itself.
    const Step steps[] = {{"prev", false, 1}, {"next", false, 2}, {"next", true, 2},
                          {"next", false, 3}, {"next", false, 4}, {"next", false, 4}};
    for (const Step& step : steps) {
        gPageSwapRunning = step.swapRunning;
        ASSERT_TRUE(press(page, step.button)) << step.button;
        EXPECT_EQ(menu->currentPage, step.page);
        EXPECT_EQ(page->elementById("page")->innerText(), std::to_string(step.page) + "/4");
        // Each click submits the form, so the page must be shown again or the next click would
        // find nothing.
        EXPECT_TRUE(shown(page));
    }
    gPageSwapRunning = false;
    ASSERT_TRUE(press(page, "back"));
    EXPECT_FALSE(shown(page));
    // Back sets the target at once, but the main menu appears only when the pan has arrived.
    EXPECT_EQ(menu->targetScreen, SCREEN_TITLE);
    for (int i = 0; i < 62; ++i)
        menu->updatePan();
    EXPECT_TRUE(shown(menu->mainMenuDocument));
}

TEST_F(MainMenuTest, APanGlidesToTheScreenRisingAndSinkingInOneSecond)
{
    CMainMenu* menu = open(MENU_TITLE);
    // The three screens lie 1600 apart along x, and their scene nodes stand at the matching x.
    EXPECT_FLOAT_EQ(menu->screenX[0], 400);
    EXPECT_FLOAT_EQ(menu->screenX[1], 2000);
    EXPECT_FLOAT_EQ(menu->screenX[2], 3600);
    EXPECT_EQ(menu->creditsNode->getPosition(), Ogre::Vector3(2000, 350, 300));
    for (Ogre::SceneNode* node : menu->pageNodes)
        EXPECT_EQ(node->getPosition(), Ogre::Vector3(3600, 2000, -1000));
    EXPECT_EQ(gCameraNode->getPosition(), Ogre::Vector3(400, 1000, 300));

    menu->panToScreen(SCREEN_TITLE);
    // A pan to the screen already in view must not start, or it would rise and sink on the spot.
    EXPECT_FALSE(gMenuPanActive) << "already there";
    // A sway of 20 shows that the pan adds it to the camera: the node ends at y = 1020 while the
    // menu's own camera position stays at 1000.
    gMenuSwayOffset = 20;
    menu->panToScreen(SCREEN_CREDITS);
    ASSERT_TRUE(gMenuPanActive);
    menu->panToScreen(SCREEN_INSTRUCTIONS);
    EXPECT_EQ(menu->targetScreen, SCREEN_CREDITS) << "a running pan is not redirected";

    float highest = 0;
    int calls = 0;
    float lastX = 400;
    // The limit of 100 calls lets a pan that does not end fail the count below instead of hanging
    // the test.
    while (gMenuPanActive && calls < 100) {
        menu->updatePan();
        ++calls;
        const Ogre::Vector3 camera = gCameraNode->getPosition();
        // The sway is taken off to leave the height of the path alone, which rises by about 600
        // from 1000 in mid-pan.
        highest = std::max(highest, camera.y - gMenuSwayOffset);
        EXPECT_FLOAT_EQ(camera.z, 300);
        // x may rest but not go back, so the glide neither overshoots nor jitters.
        EXPECT_GE(camera.x, lastX);
        lastX = camera.x;
    }
    EXPECT_EQ(calls, 62);
    EXPECT_EQ(gCameraNode->getPosition(), Ogre::Vector3(2000, 1020, 300));
    EXPECT_EQ(gMenuCameraPos, Ogre::Vector3(2000, 1000, 300));
    EXPECT_NEAR(highest, 1600, 5);
    EXPECT_EQ(menu->currentScreen, SCREEN_CREDITS);
    EXPECT_TRUE(shown(menu->backDocument));

    ASSERT_TRUE(press(menu->backDocument, "back"));
    EXPECT_FALSE(shown(menu->backDocument));
    EXPECT_TRUE(gMenuPanActive);
    // The offset is a global that outlives the menu and would shift the camera in a later test.
    gMenuSwayOffset = 0;
}

TEST_F(MainMenuTest, TheQuitConfirmationResumesOrFadesToTheTitle)
{
    CMainMenu* menu = open(MENU_QUIT_CONFIRM);
    EXPECT_EQ(menu->logoNode, nullptr) << "no title scene over a level";
    // Without the title scene there is nothing to pan, and the call must do no harm.
    menu->updatePan();
    UiDocument* dialog = menu->messageDocument;
    ASSERT_TRUE(shown(dialog));
    EXPECT_EQ(dialog->elementById("title")->innerText(), "Quit Confirmation");
    EXPECT_EQ(dialog->elementById("message")->innerText(),
              "Are you sure you want to quit? Your progress in this level, so far, will be lost.");
    gInGameMenuOpen = true;
    ASSERT_TRUE(press(dialog, "no"));
    EXPECT_TRUE(gInGame);
    EXPECT_FALSE(gInMenu);
    EXPECT_TRUE(gResumePlay);
    EXPECT_FALSE(gInGameMenuOpen);
    // The answer only sets flags; the dialog stays until the loader's frame. After that frame the
    // menu is deleted, so menu and dialog must not be used until open() gives new ones.
    EXPECT_TRUE(shown(dialog)) << "the loader takes the whole menu away";
    stepFrame();
    EXPECT_EQ(gMainMenu, nullptr) << "the loader resumes the level";

    // The No has put the flags into play, so they are set back by hand before the Yes is tried on
    // a second menu.
    gInGame = false;
    gInMenu = true;
    gResumePlay = false;
    menu = open(MENU_QUIT_CONFIRM);
    gPaused = true;
    // The caption gets a text first, so that finding it empty afterwards proves the menu cleared
    // it.
    gScoreCaption->setText("1200");
    ASSERT_TRUE(press(menu->messageDocument, "yes"));
    EXPECT_FALSE(gPaused);
    EXPECT_FALSE(shown(menu->messageDocument));
    EXPECT_EQ(gScoreCaption->text, "");
    EXPECT_EQ(gLivesCaption->text, "");
    // From here the menu no longer gets frames, and the fade runs without it.
    EXPECT_FALSE(menuListenerRegistered());
    CActivity* fade = running(ACT_FADE_OUT);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fadeAction, FADE_TO_TITLE);
}

TEST_F(MainMenuTest, TheConnectionErrorNoticeFadesToTheTitleOnAnySubmit)
{
    CMainMenu* menu = open(MENU_CONNECTION_ERROR);
    UiDocument* notice = menu->notificationDocument;
    ASSERT_TRUE(shown(notice));
    EXPECT_EQ(notice->elementById("title")->innerText(), "Internet connection error!");
    EXPECT_EQ(notice->elementById("message")->innerText(),
              "Not able to connect to remote server, please check your Internet connection and try "
              "again.");
    UiElement* quit = notice->elementById("btn");
    EXPECT_EQ(quit->innerText(), "Quit");
    EXPECT_EQ(quit->attribute("value"), "quit");
    // The button's value is changed to show that the notice does not look at it: any submit leads
    // to the title.
    quit->setAttribute("value", "anything");
    gInGameMenuOpen = true;
    gPaused = true;
    ASSERT_TRUE(click(quit));
    EXPECT_FALSE(gPaused);
    EXPECT_FALSE(gInGameMenuOpen);
    CActivity* fade = running(ACT_FADE_OUT);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fadeAction, FADE_TO_TITLE);
    EXPECT_FALSE(shown(notice));
    EXPECT_FALSE(menuListenerRegistered());
    // Marking the first fade finished makes running() skip it, so only a second fade started by
    // the next click could be found.
    fade->finished = true;
    // The result is not checked, since a hidden button may refuse the click; what counts is that
    // nothing starts.
    click(quit);
    EXPECT_EQ(running(ACT_FADE_OUT), nullptr) << "the notice is gone";
}

TEST_F(MainMenuTest, StartPlayNeedsASelectedProfile)
{
    CMainMenu* menu = open(MENU_TITLE);
    // -1 means no profile is selected, the condition this half of the test needs.
    ASSERT_EQ(gProfileStore->activeIndex, -1);
    menu->hideGameStartDocuments();
    menu->startPlay();
    EXPECT_FALSE(gInGame);
    EXPECT_FALSE(gGameStartedOnce);
    // Without a profile, play does not begin. The list, the cursor and a fade-in come back so the
    // player is not left in the dark with no way to choose.
    EXPECT_TRUE(shown(menu->profilesDocument));
    EXPECT_TRUE(shown(menu->cursorDocument));
    EXPECT_NE(running(ACT_FADE_IN), nullptr) << "the screen comes back from black";

    createProfiles({"Ann"});
    menu = open(MENU_TITLE);
    // Changes just the working copy. Finding Ann again after startPlay shows that it was read anew
    // from the stored record, so unsaved changes do not enter a new game.
    std::strcpy(gProfileStore->current.name, "changed");
    menu->startPlay();
    EXPECT_TRUE(gGameStartedOnce);
    EXPECT_TRUE(gInGame);
    EXPECT_FALSE(gInMenu);
    EXPECT_EQ(std::string(gProfileStore->current.name), "Ann") << "the selected profile, reloaded";
    stepFrame();
    EXPECT_EQ(gMainMenu, nullptr) << "the loader took the menu away";
}

// A profile file that cannot be opened (under a missing folder) or written
// (a full disk): the new profile is listed, Proceed goes on to the logo,
// and the line over the screen says that nothing is saved and why.
TEST_F(MainMenuTest, AProfileTheDiskDoesNotTakeIsListedChosenAndToldOf)
{
    struct Case {
        const char* what;
        std::string path;
        rlim_t limit;
        std::string told;
    };
    // Cut after the last slash, which leaves the scratch folder with its separator.
    const std::string dir = gProfilesPath.substr(0, gProfilesPath.rfind('/') + 1);
    const Case cases[] = {
        {"a missing folder", dir + "no-such-folder/profiles.dat", RLIM_INFINITY,
         "Nothing is saved: profiles.dat cannot be opened (No such file or directory)"},
        {"a full disk", dir + "profiles.dat", 0,
         "Nothing is saved: profiles.dat could not be written (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        returnEverythingHome();
        // Notices are kept globally; without this the first case's line would still be there in
        // the second.
        gPlayerNotices.clear();
        // The first round ends with a profile chosen, and with the flag still set the title would
        // show no form.
        gProfileChosen = false;
        gProfilesPath = c.path;
        delete gProfileStore;
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        // A size limit of 0 makes each write that would grow a file fail, which stands in for the
        // full disk. It is set after the store has opened, so the second case fails on writing and
        // not on opening, and it lasts until the end of the round.
        FileSizeLimit full(c.limit);
        CMainMenu* menu = open(MENU_TITLE);
        type("Ann");
        ASSERT_TRUE(press(menu->newProfileDocument, "ok"));
        EXPECT_FALSE(shown(menu->newProfileDocument));
        ASSERT_TRUE(shown(menu->profilesDocument));
        // Record 0 can be chosen although nothing reached the disk: the profile lives on in
        // memory.
        ASSERT_TRUE(click(findInput(menu->profilesDocument->root(), "0")));
        ASSERT_TRUE(press(menu->profilesDocument, "proceed"));
        EXPECT_TRUE(gProfileChosen);
        EXPECT_NE(running(ACT_TITLE_LOGO), nullptr);
        // Called by hand, as no frame runs to bring the pending notices to the screen.
        menu->updateNotices();
        ASSERT_TRUE(shown(menu->noticesDocument));
        EXPECT_EQ(menu->noticesDocument->elementById("notices")->innerText(), c.told);
    }
}

// A page that no browser takes, for want of xdg-open or through its
// failure, is told of in a line with its address; the update offer, its
// page not opened, goes on as after a No instead of ending the game.
TEST_F(MainMenuTest, APageNoBrowserTookIsToldOf)
{
    useOnlineSettings("", "http://127.0.0.1:8123", "", "");
    const std::string dir = makeScratchDir("menu-no-browser");
    // Copied into a string, because the pointer from getenv need not stay valid once setenv has
    // changed the variable.
    const std::string path = std::getenv("PATH");
    struct PathBack {
        std::string path;
        // Restoring in a destructor also covers a failed ASSERT that leaves the test early;
        // without it later tests would search the wrong folders.
        ~PathBack() { setenv("PATH", path.c_str(), 1); }
    } pathBack{path};
    std::filesystem::create_directories(dir + "failing");
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is run. The next line makes it executable; without that it would not count as a program.
    std::ofstream(dir + "failing/xdg-open") << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(dir + "failing/xdg-open", std::filesystem::perms::owner_all);

    // This folder is not created, so the search for xdg-open finds nothing.
    setenv("PATH", (dir + "none").c_str(), 1);
    CMainMenu* menu = open(MENU_TITLE);
    // With no profile the title opens on the new-profile form, which is put away so the main menu
    // stands alone.
    menu->newProfileDocument->hide();
    menu->showMainMenuForm();
    ASSERT_TRUE(press(menu->mainMenuDocument, "hiscore"));
    EXPECT_TRUE(shown(menu->mainMenuDocument));
    menu->updateNotices();
    ASSERT_TRUE(shown(menu->noticesDocument));
    UiElement* line = menu->noticesDocument->elementById("notices");
    EXPECT_EQ(line->innerText(), "No browser opened the hiscore page: xdg-open was not found");

    gUpdateAvailable = true;
    menu = open(MENU_TITLE);
    ASSERT_TRUE(press(menu->messageDocument, "yes"));
    // An accepted offer would normally end the program. With no page opened the flag stays set,
    // and the form due after a No appears.
    EXPECT_TRUE(menu->rocketListener->running) << "the game goes on";
    EXPECT_FALSE(shown(menu->messageDocument));
    EXPECT_TRUE(shown(menu->newProfileDocument));
    menu->updateNotices();
    // The line is fetched again because open() has deleted the menu it came from.
    line = menu->noticesDocument->elementById("notices");
    EXPECT_EQ(line->innerText(), "No browser opened the updates page: xdg-open was not found");

    setenv("PATH", (dir + "failing").c_str(), 1);
    // Otherwise the new menu would start with the offer again and hold the main menu back.
    gUpdateAvailable = false;
    menu = open(MENU_TITLE);
    menu->newProfileDocument->hide();
    menu->showMainMenuForm();
    ASSERT_TRUE(press(menu->mainMenuDocument, "hiscore"));
    line = menu->noticesDocument->elementById("notices");
    // A missing program is known at once, but a failing one only after it has exited. The test
    // therefore polls, and each round lets the menu pick up a result that has come in since.
    EXPECT_TRUE(waitUntil([&] {
        menu->updateNotices();
        return line->innerText() == "No browser opened the hiscore page: xdg-open found no browser";
    })) << line->innerText();
}

// The pages go to the browser: a stand-in xdg-open first on PATH writes
// what it was asked to open to the file "opened".
TEST_F(MainMenuTest, TheHiscoreEntryAndTheUpdateOfferOpenTheirPages)
{
    const std::string dir = makeScratchDir("menu-browser");
    useRecordingBrowser(dir);
    useOnlineSettings("", "http://127.0.0.1:8123", "", "");

    CMainMenu* menu = open(MENU_TITLE);
    menu->showMainMenuForm();
    ASSERT_TRUE(press(menu->mainMenuDocument, "hiscore"));
    // The file collects one page per line in the order opened, so the later check for two pages
    // expects this line first.
    EXPECT_EQ(openedPages(dir, 1), gHiscorePageUrl + "\n");
    EXPECT_TRUE(shown(menu->mainMenuDocument));

    gUpdateAvailable = true;
    menu = open(MENU_TITLE);
    ASSERT_TRUE(press(menu->messageDocument, "yes"));
    EXPECT_EQ(openedPages(dir, 2), gHiscorePageUrl + "\n" + gUpdatesPageUrl + "\n");
    // This time a browser took the page, so accepting the offer does end the program.
    EXPECT_FALSE(menu->rocketListener->running);
}
