/*
 * Runs the menu's documents in one of three modes: the title, the question whether to quit a
 * level, and the connection error. The constructor loads the mode's documents and shows its first
 * form. showForm() listens for the submit, and ProcessEvent() passes the answer by form id to a
 * handler that shows the next form, starts a fade or switches the game state. renderQueueStarted()
 * draws the documents ahead of the overlay queue. All of this leans on the global gRocketContext,
 * which lives from initInterface() to shutdownInterface().
 */
#include "menu/MainMenu.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/AwardDisplay.h"
#include "app/Application.h"
#include "app/GameReset.h"
#include "app/LevelLifeCycle.h"
#include "app/GameStates.h"
#include "app/LoaderFrameListener.h"
#include "app/PlayerNotices.h"
#include "app/StateFlags.h"
#include "app/TextConversion.h"
#include "app/World.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"
#include "hud/Caption.h"
#include "hud/Layer.h"
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiFrameListener.h"
#include "menu/UiMarkup.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystem.h"
#include "menu/UiSystemInterface.h"
#include "online/Endpoints.h"
#include "online/HiscoreSubmission.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"

#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cstring>

CMainMenu* gMainMenu = nullptr;
UiContext* gRocketContext = nullptr;

namespace {

const char* const FONT_FACES[] = {"Delicious-Roman.otf", "Delicious-Bold.otf", "Delicious-Italic.otf",
                                  "Delicious-BoldItalic.otf"};

const char* const UPDATE_TITLE = "Newer version available";
const char* const UPDATE_MESSAGE =
    "Newer version with bug fixes available for the download. You won't be able to post a hiscore "
    "until you install the update. Do you want to download it now?";
const char* const QUIT_TITLE = "Quit Confirmation";
const char* const QUIT_MESSAGE =
    "Are you sure you want to quit? Your progress in this level, so far, will be lost.";
const char* const CONNECTION_TITLE = "Internet connection error!";
const char* const CONNECTION_MESSAGE =
    "Not able to connect to remote server, please check your Internet connection and try again.";

// mainMenuSubmitted() compares these `value` strings, so both must change together. Fullscreen is
// a string of its own because it is not always offered.
const char* const MAIN_MENU_ENTRIES =
    "<input type=\"submit\" value=\"start\">Start</input><br />"
    "<input type=\"submit\" value=\"instructions\">Instructions</input><br />"
    "<input type=\"submit\" value=\"hiscore\">Hiscore</input><br />"
    "<input type=\"submit\" value=\"credits\">Credits</input><br /><br />";
const char* const MAIN_MENU_FULLSCREEN = "<input type=\"submit\" value=\"fullscreen\">Fullscreen</input><br />";
const char* const MAIN_MENU_QUIT = "<input type=\"submit\" value=\"quit\">Quit</input>";
const char* const PROFILE_BUTTONS =
    "<input type=\"submit\" value=\"proceed\">Proceed</input> "
    "<input type=\"submit\" value=\"create\">Create New</input> "
    "<input type=\"submit\" value=\"delete\">Delete</input>";

// The record's name, which ends inside its field even when no NUL does.
std::string profileName(const CProfileRecord& record)
{
    return std::string(record.name, strnlen(record.name, PROFILE_NAME_LENGTH));
}

// A null document gives null silently, a missing id gives null and a warning. Callers test the
// result and go on without that element.
UiElement* element(UiDocument* document, const char* id)
{
    if (!document)
        return nullptr;
    UiElement* found = document->elementById(id);
    if (!found)
        logUi(UI_LOG_WARNING, document->source() + " has no element " + id);
    return found;
}

void setText(UiDocument* document, const char* id, const std::string& text)
{
    if (UiElement* target = element(document, id))
        target->setInnerMarkup(escapeMarkup(text));
}

// Unlike setText(), this puts the label in as markup, unescaped. The value is what a submit
// handler compares later, such as "yes" in messageSubmitted().
void setButton(UiDocument* document, const char* id, const char* label, const char* value)
{
    if (UiElement* button = element(document, id)) {
        button->setInnerMarkup(label);
        button->setAttribute("value", value);
    }
}

// One line of the profile list for the record just loaded.
std::string profileLine(int index, const CProfileRecord& record, int awards)
{
    // The radio button's value is the record's index in the store, not its row: with records 0 and
    // 2 in use, the two lines carry 0 and 2, and profilesSubmitted() gets that number back as
    // itemOrd. The name is free text and has to be escaped.
    return "<input type=\"radio\" name=\"itemOrd\" value=\"" + toString(index) + "\">" +
           escapeMarkup(profileName(record)) + "</input><span> score: " + toString(record.score) +
           "</span><span> level: " + toString(record.level) + "</span><span> lives: " +
           toString(record.lives) + "</span><span> energy: " + toString(record.energy) +
           "</span><span> achievements: " + toString(awards) + "/8</span><br />";
}

unsigned windowWidth()
{
    return gWindow ? gWindow->getWidth() : unsigned(gWindowWidth);
}

unsigned windowHeight()
{
    return gWindow ? gWindow->getHeight() : unsigned(gWindowHeight);
}

} // namespace

// The scene and the interface are built in every mode; the version caption, the instruction pages
// and the planes are for the title alone.
CMainMenu::CMainMenu(int menuMode)
    : mode(menuMode)
{
    gRocketContext = nullptr;
    buildScene();
    initInterface();
    if (mode != MENU_TITLE)
        return;
    if (gLivesCaption)
        gLivesCaption->setText("v" + gVersionText);
    if (gHudLayer)
        gHudLayer->setAlphaModifier(1.0f);
    currentPage = 1;
    shownPage = -1;
    pageCount = 4;
    for (int i = 0; i < 4; ++i)
        pageMaterials[i] = "page" + toString(i + 1);
    buildPlanes();
}

CMainMenu::~CMainMenu()
{
    // The interface goes first, which takes this object off the scene manager's listeners before
    // the title's scene is torn down.
    shutdownInterface();
    if (mode == MENU_TITLE)
        tearDownScene();
}

// Builds from the bottom up: both interfaces are installed before initialiseUi(), and fonts and
// context are ready before the documents that need them. The listeners are added last, so no frame
// or render callback meets a half-built menu.
void CMainMenu::initInterface()
{
    const unsigned width = windowWidth();
    const unsigned height = windowHeight();
    renderInterface = new UiRenderInterface(width, height);
    setUiRenderInterface(renderInterface);
    systemInterface = new UiSystemInterface;
    setUiSystemInterface(systemInterface);
    initialiseUi();
    for (const char* face : FONT_FACES)
        loadUiFontFace(gUiPath + face);
    gRocketContext = new UiContext("main", int(width), int(height));
    initialiseUiDebugger(gRocketContext);
    cursorDocument = gRocketContext->loadMouseCursor(gUiPath + "cursor.rml");

    switch (mode) {
    case MENU_TITLE:
        newProfileDocument = loadTitleDocument("newprofile.rml", "New Profile");
        profilesDocument = loadTitleDocument("profiles.rml", "Existing profiles");
        mainMenuDocument = loadTitleDocument("mainmenu.rml", "Main Menu");
        instructionsDocument = loadTitleDocument("instructions.rml", nullptr);
        backDocument = loadTitleDocument("back.rml", nullptr);
        controllerDocument = loadTitleDocument("controller.rml", nullptr);
        if (gUpdateAvailable) {
            messageDocument = gRocketContext->loadDocument(gUiPath + "message.rml");
            fillDialog(messageDocument, UPDATE_TITLE, UPDATE_MESSAGE);
            showMessageForm();
        } else {
            showStartingForm();
        }
        break;
    case MENU_QUIT_CONFIRM:
        messageDocument = gRocketContext->loadDocument(gUiPath + "message.rml");
        fillDialog(messageDocument, QUIT_TITLE, QUIT_MESSAGE);
        showMessageForm();
        break;
    case MENU_CONNECTION_ERROR:
        notificationDocument = gRocketContext->loadDocument(gUiPath + "notification.rml");
        setText(notificationDocument, "title", CONNECTION_TITLE);
        setText(notificationDocument, "message", CONNECTION_MESSAGE);
        setButton(notificationDocument, "btn", "Quit", "quit");
        showNotificationForm();
        break;
    default:
        break;
    }
    noticesDocument = gRocketContext->loadDocument(gUiPath + "notices.rml");
    updateNotices();

    rocketListener = new UiFrameListener(gRocketContext);
    if (gSceneManager)
        gSceneManager->addRenderQueueListener(this);
    gRoot->addFrameListener(rocketListener);
}

// Goes against the order of initInterface(): documents before their context, the context before
// shutdownUi(). The two interfaces are deleted last, once the library no longer points to them.
void CMainMenu::shutdownInterface()
{
    // Nothing may call into the menu layer once it is gone.
    detachFromEngine();
    // Addresses of the members are listed so that each can be set to null too. Documents this mode
    // did not load are skipped; a new document member must be added here.
    for (UiDocument** document : {&cursorDocument, &newProfileDocument, &profilesDocument, &mainMenuDocument,
                                  &messageDocument, &notificationDocument, &backDocument,
                                  &controllerDocument, &instructionsDocument, &noticesDocument}) {
        if (*document && gRocketContext)
            gRocketContext->unloadDocument(*document);
        *document = nullptr;
    }
    delete rocketListener;
    rocketListener = nullptr;
    delete gRocketContext;
    gRocketContext = nullptr;
    shutdownUi();
    setUiSystemInterface(nullptr);
    setUiRenderInterface(nullptr);
    delete systemInterface;
    delete renderInterface;
    systemInterface = nullptr;
    renderInterface = nullptr;
}

// The title's documents are loaded together and stay hidden until showForm() picks one. A null
// title leaves the document's own heading; a failed load gives null, which showForm() and hide()
// accept.
UiDocument* CMainMenu::loadTitleDocument(const std::string& file, const char* title)
{
    UiDocument* document = gRocketContext->loadDocument(gUiPath + file);
    if (!document)
        return nullptr;
    if (title)
        setText(document, "title", title);
    document->hide();
    return document;
}

void CMainMenu::fillDialog(UiDocument* document, const char* title, const char* message)
{
    setText(document, "title", title);
    setText(document, "message", message);
    setButton(document, "leftbtn", "Yes", "yes");
    setButton(document, "rightbtn", "No", "no");
}

// The title's first form: a new profile when there is none, else the list
// until a profile has been chosen; afterwards the main menu comes from the
// loader or the logo's arrival.
void CMainMenu::showStartingForm()
{
    // The order matters: a list needs a profile, and the main menu needs a chosen one. With a
    // profile chosen and no main menu put off, no form is shown here.
    if (gProfileStore->usedCount == 0)
        showNewProfileForm();
    else if (!gProfileChosen)
        showProfilesForm();
    else if (mainMenuDeferred)
        showMainMenuForm();
}

// The tests of the real game wait for a form on this line: a loaded machine
// stretches the title's flights and fades past any wall-clock guess.
void CMainMenu::showForm(UiDocument* document, const char* formId)
{
    if (!document)
        return;
    document->show(true);
    logUi(UI_LOG_INFO, std::string("Menu: form ") + formId + " shown");
    // This listens for one answer only, as ProcessEvent() removes the listener on submit. A form
    // that stays up must come through here again to be heard.
    if (UiElement* form = element(document, formId))
        form->addEventListener("submit", this);
}

void CMainMenu::hide(UiDocument* document)
{
    if (document)
        document->hide();
}

void CMainMenu::showNewProfileForm()
{
    if (UiElement* field = element(newProfileDocument, "profilename"))
        field->setAttribute("value", "");
    showForm(newProfileDocument, "newprofileform");
}

void CMainMenu::showProfilesForm()
{
    std::string lines;
    for (int i = 0; i < gProfileStore->recordCount; ++i) {
        if (!gProfileStore->isUsed(i))
            continue;
        // Each load replaces the store's `current` record, so the loop leaves the last used
        // profile there. startPlay() therefore loads the active one again.
        gProfileStore->load(i);
        lines += profileLine(i, gProfileStore->current, gProfileStore->countAwards());
    }
    // The list scrolls in a box of its own, so that the buttons stay on
    // screen however many profiles there are.
    if (UiElement* form = element(profilesDocument, "profilesform"))
        form->setInnerMarkup("<scrollbox>" + lines + "</scrollbox><br />" + PROFILE_BUTTONS);
    showForm(profilesDocument, "profilesform");
}

// The entries are built anew each time, since Fullscreen is left out when the window already is
// full screen. A request put off is kept in mainMenuDeferred, which showStartingForm() looks at
// after the dialog is answered.
void CMainMenu::showMainMenuForm()
{
    // The update offer is answered first; the main menu follows a "No".
    if (messageDocument && messageDocument->isVisible() && mode == MENU_TITLE) {
        mainMenuDeferred = true;
        return;
    }
    mainMenuDeferred = false;
    std::string entries = MAIN_MENU_ENTRIES;
    if (!(gWindow && gWindow->isFullScreen()))
        entries += MAIN_MENU_FULLSCREEN;
    entries += MAIN_MENU_QUIT;
    if (UiElement* form = element(mainMenuDocument, "mainmenuform"))
        form->setInnerMarkup(entries);
    showForm(mainMenuDocument, "mainmenuform");
}

void CMainMenu::setPageText()
{
    if (UiElement* page = element(instructionsDocument, "page"))
        page->setInnerMarkup(toString(currentPage) + "/" + toString(pageCount));
}

void CMainMenu::showInstructionsForm()
{
    setPageText();
    showForm(instructionsDocument, "instructionsform");
}

void CMainMenu::showBackForm()
{
    showForm(backDocument, "backform");
}

void CMainMenu::showControllerForm()
{
    showForm(controllerDocument, "controllerform");
}

void CMainMenu::showMessageForm()
{
    showForm(messageDocument, "messageform");
}

void CMainMenu::showNotificationForm()
{
    showForm(notificationDocument, "notificationform");
}

void CMainMenu::hideGameStartDocuments()
{
    hide(cursorDocument);
    hide(mainMenuDocument);
    hide(controllerDocument);
    hide(noticesDocument);
}

// The tests of the real game read a notice from the picture once the log
// says that it is shown.
void CMainMenu::updateNotices()
{
    tellPagesNotOpened();
    // With the revision unchanged, the markup still holds. Without a document the revision is not
    // taken over, so the notices still count as new.
    if (gPlayerNotices.revision() == noticesRevision || !noticesDocument)
        return;
    noticesRevision = gPlayerNotices.revision();
    const std::vector<std::string> lines = gPlayerNotices.lines();
    std::string markup;
    // Only lines absent from the last list are logged: going from A, B to B, C logs C alone. A
    // line that was withdrawn and returns is logged again.
    for (const std::string& line : lines) {
        markup += "<p>" + escapeMarkup(line) + "</p>";
        if (std::find(noticesShown.begin(), noticesShown.end(), line) == noticesShown.end())
            logUi(UI_LOG_INFO, "Menu: notice shown: " + line);
    }
    noticesShown = lines;
    if (UiElement* list = element(noticesDocument, "notices"))
        list->setInnerMarkup(markup);
    if (lines.empty())
        noticesDocument->hide();
    else if (!noticesDocument->isVisible())
        noticesDocument->show();
}

// startActivity() gets the address of this call's own argument, which is valid only until
// startEvent() returns. `lastActivity` keeps the newest activity alone, so of two started in a row
// the first is not remembered.
void CMainMenu::startEvent(int type, int parameter)
{
    lastActivity = startActivity(type, -1, 0, &parameter);
}

void CMainMenu::startEvent(int type)
{
    lastActivity = startActivity(type, -1, 0);
}

// The listener comes off before the handler runs, because a handler may show the same form again
// and so add it afresh. In the opposite order, the new listener would be removed and the form
// would stop answering.
void CMainMenu::ProcessEvent(UiEvent& event)
{
    UiElement* target = event.targetElement();
    const std::string formId = target->id();
    if (UiElement* form = target->elementById(formId))
        form->removeEventListener("submit", this);
    const std::string value = event.parameter("submit", "");

    if (formId == "newprofileform")
        newProfileSubmitted(event.parameter("profilename", ""));
    else if (formId == "profilesform")
        profilesSubmitted(value, event.intParameter("itemOrd", -1));
    else if (formId == "mainmenuform")
        mainMenuSubmitted(value);
    else if (formId == "instructionsform")
        instructionsSubmitted(value);
    else if (formId == "backform") {
        hide(backDocument);
        panToScreen(SCREEN_TITLE);
    } else if (formId == "controllerform")
        controllerSubmitted(value);
    else if (formId == "messageform")
        messageSubmitted(value);
    else if (formId == "notificationform") {
        leaveForTitle(notificationDocument);
        gPaused = false;
        gInGameMenuOpen = false;
    }
}

// Only a refused name brings the form back: a profile the disk does not
// take is kept in memory, and the notices say so.
void CMainMenu::newProfileSubmitted(const std::string& name)
{
    if (gProfileStore->create(name)) {
        hide(newProfileDocument);
        showProfilesForm();
        return;
    }
    showNewProfileForm();
}

// itemOrd is -1 when no radio button was chosen, so isUsed() is asked before a record is touched.
// After a deletion the list is rebuilt, which drops the erased profile's line.
void CMainMenu::profilesSubmitted(const std::string& value, int itemOrd)
{
    if (value == "create") {
        hide(profilesDocument);
        showNewProfileForm();
    } else if (value == "delete") {
        if (gProfileStore->isUsed(itemOrd))
            gProfileStore->erase(itemOrd);
        showProfilesForm();
    } else if (value == "proceed") {
        // Only a profile that is really selected goes on: every save goes to
        // the selected record.
        if (!gProfileStore->isUsed(itemOrd) || !gProfileStore->select(itemOrd)) {
            showProfilesForm();
            return;
        }
        gProfileChosen = true;
        hide(profilesDocument);
        startEvent(ACT_MENU_CAMERA_SWAY);
        startEvent(ACT_TITLE_LOGO);
    }
}

void CMainMenu::startGame()
{
    startEvent(ACT_FADE_OUT, FADE_START_GAME);
}

// The submit listener is already gone here. Hiscore and Fullscreen leave the menu up, so they show
// it again to get a new one; Start and Quit do not, and a second click on them goes unheard.
void CMainMenu::mainMenuSubmitted(const std::string& value)
{
    if (value == "start") {
        if (!gNoJoystick) {
            hide(mainMenuDocument);
            showControllerForm();
        } else {
            gKeyboardControl = true;
            startGame();
        }
    } else if (value == "hiscore") {
        openHiscorePage("", 0);
        showMainMenuForm();
    } else if (value == "instructions") {
        panToScreen(SCREEN_INSTRUCTIONS);
        hide(mainMenuDocument);
        startEvent(ACT_PAGE_SWAP);
    } else if (value == "credits") {
        panToScreen(SCREEN_CREDITS);
        hide(mainMenuDocument);
    } else if (value == "fullscreen") {
        if (gWindow)
            gWindow->setFullscreen(true, unsigned(gWindowWidth), unsigned(gWindowHeight));
        showMainMenuForm();
    } else if (value == "quit") {
        rocketListener->running = false;
    }
}

// Keeps the page within 1 and pageCount: Next on page 4 of 4 gives 5, which is set back to 4.
// During a running swap the step is dropped, but the form is still shown again, or its buttons
// would go dead.
void CMainMenu::turnPage(int step)
{
    if (!gPageSwapRunning) {
        currentPage += step;
        if (currentPage <= 0)
            currentPage = 1;
        if (currentPage > pageCount)
            currentPage = pageCount;
        setPageText();
        startEvent(ACT_PAGE_SWAP);
    }
    showInstructionsForm();
}

void CMainMenu::instructionsSubmitted(const std::string& value)
{
    if (value == "back") {
        hide(instructionsDocument);
        panToScreen(SCREEN_TITLE);
    } else if (value == "prev") {
        turnPage(-1);
    } else if (value == "next") {
        turnPage(+1);
    }
}

void CMainMenu::controllerSubmitted(const std::string& value)
{
    if (value != "keyboard" && value != "joystick")
        return;
    gKeyboardControl = value == "keyboard";
    hide(controllerDocument);
    startGame();
}

void CMainMenu::messageSubmitted(const std::string& value)
{
    if (mode == MENU_TITLE) {
        if (value == "yes")
            prepareOnline();
        // Without a browser the game goes on as after a "No", and the
        // notices say why the page did not open.
        if (value == "yes" && openWebPage(gUpdatesPageUrl)) {
            rocketListener->running = false;
        } else if (value == "yes" || value == "no") {
            // The dialog must be hidden first: showMainMenuForm() puts the main menu off for as
            // long as this document is visible.
            hide(messageDocument);
            showStartingForm();
        }
    } else if (mode == MENU_QUIT_CONFIRM) {
        if (value == "yes") {
            leaveForTitle(messageDocument);
            gPaused = false;
        } else if (value == "no") {
            // Play resumes by way of the loader too, so the flag is set before the switch.
            gResumePlay = true;
            handOverToLoader();
            gInGameMenuOpen = false;
        }
    }
}

// Can run twice for one menu, from leaveForTitle() or handOverToLoader() and again from
// shutdownInterface(). Afterwards the documents are still loaded but renderQueueStarted() no
// longer draws them.
void CMainMenu::detachFromEngine()
{
    if (gSceneManager)
        gSceneManager->removeRenderQueueListener(this);
    if (rocketListener)
        gRoot->removeFrameListener(rocketListener);
}

void CMainMenu::handOverToLoader()
{
    gInMenu = false;
    gInGame = true;
    detachFromEngine();
    gStateSwitch.switchTo(gLoaderListener);
}

// Takes the dialog and the captions away at once and starts the fade. The switch to the title
// itself is left to returnToTitle().
void CMainMenu::leaveForTitle(UiDocument* dialog)
{
    clearHudCaptions();
    hide(dialog);
    detachFromEngine();
    startEvent(ACT_FADE_OUT, FADE_TO_TITLE);
}

void CMainMenu::startPlay()
{
    // Progress is saved into the selected profile: without one there is no
    // game, and the title comes back with the profile list.
    if (gProfileStore->activeIndex < 0) {
        logUi(UI_LOG_WARNING, "No profile is selected; back to the profile list");
        // Answers the fade-out that startGame() began. The cursor needs showing again because
        // hideGameStartDocuments() hides it along with the menu.
        startEvent(ACT_FADE_IN, FADE_SHOW_INTRO);
        if (cursorDocument)
            cursorDocument->show();
        showProfilesForm();
        return;
    }
    gGameStartedOnce = true;
    // What was told of the last game and of this visit is past now.
    gPlayerNotices.withdrawPast();
    // The track is stopped before gCurrentTrack becomes -1, so nothing plays on that the index no
    // longer names.
    if (CSound* track = currentMusicTrack())
        track->stop();
    resetPlay();
    gPaused = true;
    gCurrentTrack = -1;
    gProfileStore->load(gProfileStore->activeIndex);
    handOverToLoader();
}

// The mode and the flags are set before the switch, so they are in place when the loader takes
// over. Listeners are not removed here; leaveForTitle() does that before its fade.
void CMainMenu::returnToTitle()
{
    gMenuMode = MENU_TITLE;
    gInGame = false;
    gInMenu = true;
    // The HUD too: the finished game's score must not stay on the title.
    resetPlay();
    fadeOutAndStopMusic();
    gResourceSetLoader->load();
    gStateSwitch.switchTo(gLoaderListener);
}

// Draws once for each viewport that has overlays enabled and passes over the others. The render
// state is set right before render(), after update() has settled the documents.
void CMainMenu::renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String&, bool&)
{
    if (queueGroupId != Ogre::RENDER_QUEUE_OVERLAY || !gRocketContext)
        return;
    Ogre::RenderSystem* renderSystem = gRoot->getRenderSystem();
    Ogre::Viewport* viewport = renderSystem ? renderSystem->_getViewport() : nullptr;
    if (!viewport || !viewport->getOverlaysEnabled())
        return;
    gRocketContext->update();
    prepareUiRenderState();
    gRocketContext->render();
    // Once the menu has been drawn with no fade over the screen this stays true; a later fade does
    // not clear it.
    drawnInSight = drawnInSight || !fadeOverScreen();
}

// Maps window pixels, with y pointing down, to clip space. For a width of 800, x = 0 gives -1 and
// x = 800 gives 800 * 0.0025 - 1 = 1; y = 0 gives 1 and y = height gives -1. Entries not set stay
// zero.
void CMainMenu::makeOrthoProjection(Ogre::Matrix4& projection)
{
    const float width = float(windowWidth());
    const float height = float(windowHeight());
    projection = Ogre::Matrix4::ZERO;
    projection[0][0] = 2.0f / width;
    projection[0][3] = -1.0f;
    projection[1][1] = -2.0f / height;
    projection[1][3] = 1.0f;
    projection[2][2] = -1.0f;
    projection[3][3] = 1.0f;
}

// Sets by hand what a material's pass would otherwise set. The render system keeps the state of
// the last draw, so anything left out here would depend on the scene drawn before.
void CMainMenu::prepareUiRenderState()
{
    Ogre::RenderSystem* renderSystem = gRoot->getRenderSystem();
    Ogre::Matrix4 projection, converted;
    makeOrthoProjection(projection);
    renderSystem->_convertProjectionMatrix(projection, converted);
    // No fog comes with the parameters.
    const Ogre::GpuProgramParametersPtr& parameters =
        renderSystem->getFixedFunctionParams(Ogre::TVC_NONE, Ogre::FOG_NONE);
    // A 4x4 matrix fills four constants of four floats, hence the steps 0, 4 and 8. With identity
    // in the first two, the projection alone places the vertices.
    parameters->setConstant(0, Ogre::Matrix4::IDENTITY);
    parameters->setConstant(4, Ogre::Matrix4::IDENTITY);
    parameters->setConstant(8, converted);
    renderSystem->applyFixedFunctionParams(parameters, Ogre::GPV_GLOBAL | Ogre::GPV_PER_OBJECT);

    renderSystem->setLightingEnabled(false);
    // Without depth test or depth write, whatever is drawn later lies on top, whatever depth the
    // scene left.
    renderSystem->_setDepthBufferParams(false, false, Ogre::CMPF_LESS_EQUAL);
    renderSystem->_setCullingMode(Ogre::CULL_CLOCKWISE);
    Ogre::ColourBlendState blend;
    blend.writeR = blend.writeG = blend.writeB = blend.writeA = true;
    // Plain alpha blending: a source alpha of 0.25 gives a quarter of the new colour and three
    // quarters of the old.
    blend.sourceFactor = blend.sourceFactorAlpha = Ogre::SBF_SOURCE_ALPHA;
    blend.destFactor = blend.destFactorAlpha = Ogre::SBF_ONE_MINUS_SOURCE_ALPHA;
    blend.operation = blend.alphaOperation = Ogre::SBO_ADD;
    renderSystem->unbindGpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
    renderSystem->unbindGpuProgram(Ogre::GPT_VERTEX_PROGRAM);
    if (renderInterface->sampler)
        renderSystem->_setSampler(0, *renderInterface->sampler);
    renderSystem->_setTextureCoordSet(0, 0);
    renderSystem->_setTextureCoordCalculation(0, Ogre::TEXCALC_NONE);
    renderSystem->_setTextureMatrix(0, Ogre::Matrix4::IDENTITY);
    renderSystem->_setAlphaRejectSettings(Ogre::CMPF_GREATER, 0, false);
    // Just texture unit 0 is set up here; units that the scene left on would mix in their
    // textures.
    renderSystem->_disableTextureUnitsFrom(1);
    renderSystem->setColourBlendState(blend);
    renderSystem->_setDepthBias(0, 0);
}
