// The title menu in a real GL window on the test display: the game's engine
// set-up, the menu's resource set and world, the game's own input devices
// (OIS on the window) and the menu state; keys and clicks come from
// xdotool, pictures go to build/test-output/menu-*.png.

#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/LoaderFrameListener.h"
#include "app/InputState.h"
#include "app/ObjectList.h"
#include "app/MenuFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "menu/MainMenu.h"
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiElement.h"
#include "menu/UiFrameListener.h"
#include "menu/UiKeys.h"
#include "menu/UiRenderInterface.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/Patience.h"
#include "tests/support/Processes.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UiControls.h"
#include "tests/support/WindowedOgre.h"
#include "tests/support/X11Session.h"

#include <OgreArchiveManager.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreCamera.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace TestSupport;

namespace {

// The keyboard and the mouse of the window, as the game opens them.
void openInputDevices()
{
    createInputSystem();
    createInputDevices();
    takeWindowMetrics();
}

// The title menu as the loader builds it, in the menu state. The title's
// fade from black is not what these tests look at: its overlay is put away.
void openTitleMenu()
{
    gMenuMode = MENU_TITLE;
    gMainMenu = new CMainMenu(MENU_TITLE);
    gStateSwitch.switchTo(gMenuListener);
    renderTicks(30);
    gFadeOverlay->hide();
    renderTicks(2);
}

// The title as the loader builds it once the intro has ended, in a window
// called `name` whose keyboard is read: the window's id, 0 when none came.
unsigned long buildTitleAfterTheIntro(const std::string& name)
{
    startTitleInWindow(name);
    openInputDevices();
    const unsigned long window = waitForWindow(name, PATIENCE_MS);
    if (window == 0)
        return 0;
    // The intro read the keyboard up to its end; a device that was never
    // read has not yet asked the display for key events.
    gKeyboard->capture();
    gMenuMode = MENU_TITLE;
    gStateSwitch.switchTo(gLoaderListener);
    renderTicks(1);
    return window;
}

// Pixels inside the box that are nearly white (text) and nearly the frame's
// dark blue (the dialog's background).
void countPixels(const Ogre::Image& image, const UiBox& box, int& light, int& frame)
{
    light = frame = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const Ogre::ColourValue c = image.getColourAt(size_t(x), size_t(y), 0);
            if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f)
                ++light;
            if (c.r < 0.15f && c.g < 0.2f && c.b > 0.08f && c.b < 0.35f)
                ++frame;
        }
}

// Clicks the middle of a control of the shown documents with the real
// pointer. The pointer gets there a few frames before the click, as a hand
// moves it: OIS reports a frame's button presses before its movement.
void clickControl(unsigned long window, UiElement* control)
{
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->placed);
    const UiBox& box = control->visibleBox;
    ASSERT_EQ(runProgram({"xdotool", "mousemove", "--window", std::to_string(window),
                          std::to_string(box.x + box.width / 2), std::to_string(box.y + box.height / 2)}),
              0);
    renderTicks(3);
    ASSERT_EQ(runProgram({"xdotool", "click", "1"}), 0);
    renderTicks(5);
}

// Frames until the title's fade from black has ended and a frame has shown
// the documents whole: keys count from then on.
void runUntilTheFormStandsWhole()
{
    for (int frame = 0; frame < 120 && gFadeOverlay->isVisible(); ++frame)
        renderTicks(1);
    ASSERT_FALSE(gFadeOverlay->isVisible()) << "the title's fade never ended";
    renderTicks(2);
}

void typeText(unsigned long window, const std::string& text)
{
    for (char c : text) {
        std::string key(1, c);
        if (c == ' ')
            key = "space";
        ASSERT_TRUE(pressKey(window, key));
        renderTicks(2);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool archivesBuilt()
{
    return std::filesystem::exists(gameDir() + "/res/mm.oz") &&
           std::filesystem::exists(gameDir() + "/res/logo.oz");
}

// The box of a page picture's content in its own pixels: everything bright
// that is not the frame drawn around it.
struct PixelBox {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

PixelBox contentOfPicture(const std::string& file)
{
    Ogre::Image picture;
    picture.load(Ogre::ResourceGroupManager::getSingleton().openResource(file, CURRENT_RESOURCES_GROUP), "png");
    const float frameLeft = 110, frameTop = 80, frameRight = 914, frameBottom = 640, band = 16;
    auto onFrame = [&](float x, float y) {
        bool nearX = std::abs(x - frameLeft) < band || std::abs(x - frameRight) < band;
        bool nearY = std::abs(y - frameTop) < band || std::abs(y - frameBottom) < band;
        return (nearX && y > frameTop - band && y < frameBottom + band)
               || (nearY && x > frameLeft - band && x < frameRight + band);
    };
    PixelBox box;
    for (size_t y = 0; y < picture.getHeight(); ++y)
        for (size_t x = 0; x < picture.getWidth(); ++x) {
            const Ogre::ColourValue c = picture.getColourAt(x, y, 0);
            if (std::max({c.r, c.g, c.b}) < 0.8f || onFrame(float(x), float(y)))
                continue;
            box.left = std::min(box.left, float(x));
            box.right = std::max(box.right, float(x + 1));
            box.top = std::min(box.top, float(y));
            box.bottom = std::max(box.bottom, float(y + 1));
        }
    // Scaled to the plane's texture coordinates, 0 to 1.
    box.left /= float(picture.getWidth());
    box.right /= float(picture.getWidth());
    box.top /= float(picture.getHeight());
    box.bottom /= float(picture.getHeight());
    return box;
}

// Where a point of a page plane (texture coordinates) shows in the window.
Ogre::Vector2 onScreen(Ogre::SceneNode* plane, float u, float v)
{
    // The plane's quad spans x -1 to 1 and z -0.75 to 0.75, (0, 0) of its
    // picture at (-1, -0.75).
    const Ogre::Vector3 world = plane->_getFullTransform() * Ogre::Vector3(-1 + 2 * u, 0, -0.75f + 1.5f * v);
    const Ogre::Vector3 clip = gCamera->getProjectionMatrix() * (gCamera->getViewMatrix() * world);
    return Ogre::Vector2((clip.x + 1) / 2 * 800, (1 - clip.y) / 2 * 600);
}

// The highest edge of the bar a document holds at the bottom of the window.
int barTop(UiDocument* document)
{
    UiElement* back = findInput(document->root(), "back");
    return back ? back->parent->parent->box.y : 0;
}

CActivity* runningActivity(int type)
{
    for (CObjectNode* node = gActiveNonCollideables->head; node; node = node->next)
        if (node->nonCollideable()->kind == type && !node->nonCollideable()->finished)
            return static_cast<CActivity*>(node->nonCollideable());
    return nullptr;
}

// Every line of the page shows inside the window and above the bar through
// a whole cycle of the camera's sway; the picture is taken as the cycle
// begins.
void expectPageShownWhole(const std::string& name, Ogre::SceneNode* plane, const std::string& file, int bar)
{
    SCOPED_TRACE(name);
    screenshot("menu-" + name);
    const PixelBox content = contentOfPicture(file);
    ASSERT_LT(content.top, content.bottom) << "the picture holds lines";
    CActivity* sway = runningActivity(ACT_MENU_CAMERA_SWAY);
    ASSERT_NE(sway, nullptr);
    // Tick by tick, as the menu steps it: the cycle is 8400 ticks long.
    gSpeedFactor = 1;
    float lowest = 0, highest = 600, leftmost = 800, rightmost = 0;
    for (int tick = 0; tick < 8400; ++tick) {
        sway->update();
        for (float u : {content.left, content.right})
            for (float v : {content.top, content.bottom}) {
                const Ogre::Vector2 at = onScreen(plane, u, v);
                lowest = std::max(lowest, at.y);
                highest = std::min(highest, at.y);
                leftmost = std::min(leftmost, at.x);
                rightmost = std::max(rightmost, at.x);
            }
    }
    EXPECT_LT(lowest, float(bar)) << "the last line above the bar";
    EXPECT_GT(highest, 0.0f);
    EXPECT_GT(leftmost, 0.0f);
    EXPECT_LT(rightmost, 800.0f);
}

} // namespace

TEST(MenuWindow, TheTitleDocumentsAreDrawnLegiblyOverTheScene)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("menu-title");
    gProfileStore->create("Ann");
    gProfileStore->create("Bob");
    openTitleMenu();
    ASSERT_TRUE(gMainMenu->profilesDocument->isVisible());

    Ogre::Image picture = loadPicture(screenshot("menu-title-profiles"));
    UiElement* title = gMainMenu->profilesDocument->elementById("title");
    int light = 0, frame = 0;
    countPixels(picture, title->box, light, frame);
    UiBox panel = title->parent->box; // the dialog's frame
    int panelLight = 0, panelFrame = 0;
    countPixels(picture, panel, panelLight, panelFrame);
    EXPECT_GT(panelFrame, panel.width * panel.height / 3) << "the dialog's background is drawn";
    UiElement* proceed = findInput(gMainMenu->profilesDocument->root(), "proceed");
    ASSERT_NE(proceed, nullptr);
    int buttonLight = 0, buttonFrame = 0;
    countPixels(picture, proceed->box, buttonLight, buttonFrame);
    EXPECT_GT(buttonLight, 40) << "the button's label is drawn";

    // A viewport that shows no overlays shows no menu either.
    gViewport->setOverlaysEnabled(false);
    picture = loadPicture(screenshot("menu-title-without-overlays"));
    int sceneLight = 0, sceneFrame = 0;
    countPixels(picture, panel, sceneLight, sceneFrame);
    EXPECT_LT(sceneFrame, panelFrame / 2);
    gViewport->setOverlaysEnabled(true);

    gMainMenu->profilesDocument->hide();
    gMainMenu->showMainMenuForm();
    renderTicks(2);
    picture = loadPicture(screenshot("menu-title-mainmenu"));
    UiElement* quit = findInput(gMainMenu->mainMenuDocument->root(), "quit");
    countPixels(picture, quit->box, buttonLight, buttonFrame);
    EXPECT_GT(buttonLight, 30) << "Quit is legible";

    gMainMenu->mainMenuDocument->hide();
    gMainMenu->showControllerForm();
    gMainMenu->showInstructionsForm();
    renderTicks(2);
    picture = loadPicture(screenshot("menu-title-controller-and-instructions"));
    UiElement* keyboard = findInput(gMainMenu->controllerDocument->root(), "keyboard");
    countPixels(picture, keyboard->box, buttonLight, buttonFrame);
    EXPECT_GT(buttonLight, 30) << "Keyboard is legible";
    UiElement* page = gMainMenu->instructionsDocument->elementById("page");
    countPixels(picture, page->box, light, frame);
    EXPECT_GT(light, 20) << "the page number is legible";
    EXPECT_GT(page->box.y, 500) << "a bar at the bottom";

    // After a failed level download: the notice alone.
    delete gMainMenu;
    gMainMenu = new CMainMenu(MENU_CONNECTION_ERROR);
    renderTicks(3);
    picture = loadPicture(screenshot("menu-connection-error"));
    countPixels(picture, gMainMenu->notificationDocument->elementById("message")->box, light, frame);
    EXPECT_GT(light, 200) << "the notice's text is drawn";

    // Over a paused level: the quit confirmation alone.
    delete gMainMenu;
    gMainMenu = new CMainMenu(MENU_QUIT_CONFIRM);
    renderTicks(3);
    picture = loadPicture(screenshot("menu-quit-confirmation"));
    UiElement* message = gMainMenu->messageDocument->elementById("message");
    countPixels(picture, message->box, light, frame);
    EXPECT_GT(light, 200) << "the message text is drawn";
    delete gMainMenu;
    gMainMenu = nullptr;
}

TEST(MenuWindow, AProfileIsCreatedByTypingItsNameAndPressingTheButtons)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("menu-typing");
    openInputDevices();
    openTitleMenu();
    const unsigned long window = waitForWindow("menu-typing", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    UiDocument* newProfile = gMainMenu->newProfileDocument;
    ASSERT_TRUE(newProfile->isVisible());

    typeText(window, "Ace Pilot");
    ASSERT_TRUE(pressKey(window, "BackSpace"));
    renderTicks(2);
    typeText(window, "7");
    EXPECT_EQ(newProfile->elementById("profilename")->attribute("value"), "Ace Pilo7");
    screenshot("menu-new-profile-typed");

    clickControl(window, findInput(newProfile->root(), "ok"));
    ASSERT_EQ(gProfileStore->usedCount, 1);
    EXPECT_EQ(std::string(gProfileStore->current.name), "Ace Pilo7");
    UiDocument* list = gMainMenu->profilesDocument;
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(newProfile->isVisible());
    screenshot("menu-profile-list");

    clickControl(window, findInput(list->root(), "0"));
    EXPECT_TRUE(findInput(list->root(), "0")->checked);
    clickControl(window, findInput(list->root(), "proceed"));
    EXPECT_TRUE(gProfileChosen);
    EXPECT_EQ(gProfileStore->activeIndex, 0);
    EXPECT_FALSE(list->isVisible());

    // Caps Lock counts while it is on and not held; the second press turns
    // it off on release.
    UiFrameListener* listener = gMainMenu->rocketListener;
    ASSERT_TRUE(pressKey(window, "Caps_Lock"));
    renderTicks(3);
    EXPECT_TRUE(listener->currentModifiers() & KM_CAPSLOCK);
    ASSERT_EQ(runProgram({"xdotool", "keydown", "Caps_Lock"}), 0);
    renderTicks(3);
    EXPECT_FALSE(listener->currentModifiers() & KM_CAPSLOCK) << "held down";
    ASSERT_EQ(runProgram({"xdotool", "keyup", "Caps_Lock"}), 0);
    renderTicks(3);
    EXPECT_FALSE(listener->currentModifiers() & KM_CAPSLOCK);

    // Shift with the grave-accent key writes the shown documents to the log.
    gMainMenu->showMainMenuForm();
    renderTicks(2);
    ASSERT_TRUE(pressKey(window, "shift+grave"));
    renderTicks(3);
    const std::string log = readFile(testOutputPath("menu-typing-Ogre.log"));
    EXPECT_NE(log.find("Documents of context main:"), std::string::npos);
    EXPECT_NE(log.find("mainmenu.rml"), std::string::npos);

    // Quit ends the render loop after the frame.
    clickControl(window, findInput(gMainMenu->mainMenuDocument->root(), "quit"));
    EXPECT_FALSE(gRoot->renderOneFrame(1.0f / 60));
}

// Keys pressed while the title is being built and warmed up, under the
// black screen the intro ends with, are meant for the screens before: the
// new-profile form that comes up holds only what is typed once it runs.
TEST(MenuWindow, KeysPressedBeforeTheTitleRunsAreNotTyped)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    const unsigned long window = buildTitleAfterTheIntro("menu-early-keys");
    ASSERT_NE(window, 0u);
    ASSERT_NE(gMainMenu, nullptr) << "the loader built the title";
    for (const char* key : {"space", "space", "space", "x"})
        ASSERT_TRUE(pressKey(window, key));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    renderTicks(40); // the warm-up, then the menu state
    UiElement* field = gMainMenu->newProfileDocument->elementById("profilename");
    EXPECT_EQ(field->attribute("value"), "");
    ASSERT_NO_FATAL_FAILURE(runUntilTheFormStandsWhole());
    typeText(window, "Zed");
    EXPECT_EQ(field->attribute("value"), "Zed");
}

// The new-profile form comes up under the title's fade from black, which
// holds the screen black for its first ticks in the menu state, and the
// menu state reads the keyboard from its first frame. A player who presses
// keys on from the start-up screens presses them before each frame of that
// fade, down to the frame that first shows the form whole: those keys were
// meant for the screens before, and none is typed; what is typed once the
// form stands in full colour is.
TEST(MenuWindow, KeysPressedUntilTheFormHasFadedInAreNotTyped)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    const unsigned long window = buildTitleAfterTheIntro("menu-fading-form");
    ASSERT_NE(window, 0u);
    ASSERT_NE(gMainMenu, nullptr) << "the loader built the title";

    int fadingMenuFrames = 0;
    for (int frame = 0; frame < 120 && gFadeOverlay->isVisible(); ++frame) {
        ASSERT_TRUE(pressKey(window, frame % 2 ? "x" : "space"));
        const CActivity* fade = runningActivity(ACT_FADE_IN);
        if (gStateSwitch.current() == gMenuListener && fade && fade->alpha < 1)
            ++fadingMenuFrames;
        renderTicks(1);
    }
    ASSERT_FALSE(gFadeOverlay->isVisible()) << "the title's fade never ended";
    EXPECT_GT(fadingMenuFrames, 0) << "the menu state read no frame of the fade";
    renderTicks(3);
    UiElement* field = gMainMenu->newProfileDocument->elementById("profilename");
    EXPECT_EQ(field->attribute("value"), "") << "after " << fadingMenuFrames << " frames of the fade";
    typeText(window, "Zed");
    EXPECT_EQ(field->attribute("value"), "Zed");
}

// Glyph sheets are textures the menu makes; they are named by a counter
// that runs through the whole run, and leave the engine with their handle.
TEST(MenuWindow, GeneratedTexturesAreNumberedAndLeaveWithTheirHandle)
{
    REQUIRE_DISPLAY();
    WindowedOgre engine("menu-textures");
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup("Rocket", true);
    UiRenderInterface renderInterface(800, 600);
    const unsigned char pixels[4 * 4 * 4] = {};
    UiTexture* first = nullptr;
    UiTexture* second = nullptr;
    ASSERT_TRUE(renderInterface.GenerateTexture(first, pixels, 4, 4));
    ASSERT_TRUE(renderInterface.GenerateTexture(second, pixels, 4, 4));
    EXPECT_EQ(first->texture->getName(), "1");
    EXPECT_EQ(second->texture->getName(), "2");
    EXPECT_EQ(gUiTextureCounter, 3);
    renderInterface.ReleaseTexture(first);
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("1", "Rocket"));
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("2", "Rocket"));

    int width = 0, height = 0;
    UiTexture* missing = nullptr;
    EXPECT_FALSE(renderInterface.LoadTexture(missing, width, height, "nosuch.png"));
    renderInterface.ReleaseTexture(second);
}

// The credits and the four instructions pages at 800 x 600, reached by the
// player's clicks, with the camera swaying over them as it does.
TEST(MenuWindow, EveryLineOfEveryPageShowsAboveTheBar)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    startTitleInWindow("menu-pages");
    openInputDevices();
    gProfileStore->create("Ann");
    gProfileStore->select(0);
    gProfileChosen = true; // the camera sways
    gPaused = false;       // as the title runs
    openTitleMenu();
    const unsigned long window = waitForWindow("menu-pages", PATIENCE_MS);
    ASSERT_NE(window, 0u);
    gMainMenu->profilesDocument->hide();
    gMainMenu->newProfileDocument->hide();
    gMainMenu->showMainMenuForm();
    renderTicks(2);

    clickControl(window, findInput(gMainMenu->mainMenuDocument->root(), "credits"));
    renderTicks(70);
    ASSERT_TRUE(gMainMenu->backDocument->isVisible());
    expectPageShownWhole("credits", gMainMenu->creditsNode, "credits.png", barTop(gMainMenu->backDocument));
    clickControl(window, findInput(gMainMenu->backDocument->root(), "back"));
    renderTicks(70);

    clickControl(window, findInput(gMainMenu->mainMenuDocument->root(), "instructions"));
    renderTicks(70);
    for (int page = 1; page <= 4; ++page) {
        ASSERT_EQ(gMainMenu->currentPage, page);
        ASSERT_TRUE(gMainMenu->instructionsDocument->isVisible());
        expectPageShownWhole("page" + std::to_string(page), gMainMenu->pageNodes[gMainMenu->frontPageNode - 1],
                             "page" + std::to_string(page) + ".png", barTop(gMainMenu->instructionsDocument));
        clickControl(window, findInput(gMainMenu->instructionsDocument->root(), "next"));
        renderTicks(70);
    }
}

namespace {

bool hasClass(const UiElement& element, const std::string& name)
{
    return (" " + element.attribute("class") + " ").find(" " + name + " ") != std::string::npos;
}

// The controls and the dialog frames below `element`; of a scroll box only
// the box, whose lines scroll into it.
void collectShownParts(UiElement* element, std::vector<UiElement*>& parts)
{
    if (element->control() != UiControl::NONE || hasClass(*element, "frame") || element->tag == "scrollbox")
        parts.push_back(element);
    if (element->tag == "scrollbox")
        return;
    for (std::unique_ptr<UiElement>& child : element->children)
        collectShownParts(child.get(), parts);
}

// Every control of a shown document and every frame around them lies whole
// inside the window.
void expectWholeInWindow(UiDocument* document, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->isVisible());
    gRocketContext->update();
    std::vector<UiElement*> parts;
    collectShownParts(document->root(), parts);
    ASSERT_FALSE(parts.empty());
    const int width = int(gWindowWidth), height = int(gWindowHeight);
    for (const UiElement* part : parts) {
        const UiBox& box = part->box;
        EXPECT_TRUE(part->placed && box.x >= 0 && box.y >= 0 && box.x + box.width <= width
                    && box.y + box.height <= height)
            << "<" << part->tag << " class=\"" << part->attribute("class") << "\" value=\""
            << part->attribute("value") << "\"> at " << box.x << ", " << box.y << ", " << box.width << " x "
            << box.height << " in " << width << " x " << height;
    }
}

// The widest lines a profile list can show, more of them than it shows at
// once.
void createWideProfiles()
{
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(gProfileStore->create("Wide Pilot Name No " + std::to_string(i % 10)));
        gProfileStore->current.score = 99999999;
        gProfileStore->current.level = 50;
        gProfileStore->current.lives = 99;
        std::fill(gProfileStore->current.awards, gProfileStore->current.awards + 8, 1);
        ASSERT_TRUE(gProfileStore->save(gProfileStore->activeIndex));
    }
}

// Every document of every menu mode, shown as the player meets it, in a
// window of the given size; the controls at the far ends of the title's
// forms are clicked with the real pointer.
void expectEveryMenuInsideWindow(const std::string& name, unsigned width, unsigned height)
{
    startTitleInWindow(name, width, height);
    openInputDevices();
    const unsigned long window = waitForWindow(name, PATIENCE_MS);
    ASSERT_NE(window, 0u);
    gUpdateAvailable = true;
    gPaused = false; // as the title runs
    openTitleMenu();
    expectWholeInWindow(gMainMenu->messageDocument, "the update offer");
    screenshot(name + "-update-offer");
    gMainMenu->messageDocument->hide();
    gUpdateAvailable = false;

    gMainMenu->showNewProfileForm();
    expectWholeInWindow(gMainMenu->newProfileDocument, "the new-profile form");
    gMainMenu->newProfileDocument->hide();

    ASSERT_NO_FATAL_FAILURE(createWideProfiles());
    gMainMenu->showProfilesForm();
    UiDocument* list = gMainMenu->profilesDocument;
    expectWholeInWindow(list, "the profile list");
    screenshot(name + "-profiles");
    clickControl(window, findInput(list->root(), "0"));
    clickControl(window, findInput(list->root(), "proceed"));
    EXPECT_TRUE(gProfileChosen) << "a profile was ticked and Proceed pressed";

    // The logo flies in, and the main menu comes below it.
    for (int frame = 0; frame < 600 && !gMainMenu->mainMenuDocument->isVisible(); ++frame)
        renderTicks(1);
    expectWholeInWindow(gMainMenu->mainMenuDocument, "the main menu");
    screenshot(name + "-main-menu");
    gMainMenu->mainMenuDocument->hide();
    gMainMenu->showControllerForm();
    expectWholeInWindow(gMainMenu->controllerDocument, "the controller choice");
    gMainMenu->controllerDocument->hide();
    gMainMenu->showInstructionsForm();
    expectWholeInWindow(gMainMenu->instructionsDocument, "the instructions");
    gMainMenu->instructionsDocument->hide();
    gMainMenu->showBackForm();
    expectWholeInWindow(gMainMenu->backDocument, "the credits");
    gMainMenu->backDocument->hide();
    gMainMenu->showMainMenuForm();
    renderTicks(2);
    clickControl(window, findInput(gMainMenu->mainMenuDocument->root(), "quit"));
    EXPECT_FALSE(gMainMenu->rocketListener->running) << "Quit was pressed";

    for (int mode : {MENU_CONNECTION_ERROR, MENU_QUIT_CONFIRM}) {
        delete gMainMenu;
        gMainMenu = new CMainMenu(mode);
        renderTicks(3);
        const bool notice = mode == MENU_CONNECTION_ERROR;
        expectWholeInWindow(notice ? gMainMenu->notificationDocument : gMainMenu->messageDocument,
                            notice ? "the connection-error notice" : "the quit confirmation");
    }
    delete gMainMenu;
    gMainMenu = nullptr;
}

} // namespace

// The settings dialog offers the display's modes: the narrowest of them is
// 640 x 480, and the largest the test display offers is its own size.
TEST(MenuWindow, EveryControlOfEveryMenuIsInsideTheSmallestWindow)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    expectEveryMenuInsideWindow("menu-640x480", 640, 480);
}

TEST(MenuWindow, EveryControlOfEveryMenuIsInsideTheLargestWindow)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    expectEveryMenuInsideWindow("menu-1024x768", 1024, 768);
}

// Many monitors report 720 x 400 too, lower than 640 x 480.
TEST(MenuWindow, EveryControlOfEveryMenuIsInsideTheLowestWindow)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    expectEveryMenuInsideWindow("menu-720x400", 720, 400);
}
