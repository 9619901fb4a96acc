#pragma once
// The menus: one object per menu visit, built for the mode in gMenuMode.
// On the title it owns the 3D title scene and the title documents (new
// profile, profile list, main menu, instructions, credits' Back, controller
// choice, and the update offer while one is on offer); over a paused level
// the quit confirmation; after a failed level download the connection-error
// notice. In every mode the player's notices (app/PlayerNotices.h) stand
// over the screen, a line each. It draws its documents at the start of the
// overlay render queue and reacts to the "submit" events of their forms.

#include "menu/MenuScene.h"
#include "menu/UiEvent.h"

#include <OgreMatrix4.h>
#include <OgreQuaternion.h>
#include <OgreRenderQueueListener.h>
#include <OgreVector.h>

#include <list>
#include <string>
#include <vector>

namespace Ogre {
class Billboard;
class BillboardSet;
class Entity;
class Light;
class SceneNode;
} // namespace Ogre

class CActivity;
class UiContext;
class UiDocument;
class UiFrameListener;
class UiRenderInterface;
class UiSystemInterface;

// The three screens of the title scene, side by side along x.
enum MenuScreen {
    SCREEN_TITLE = 1,
    SCREEN_CREDITS = 2,
    SCREEN_INSTRUCTIONS = 3,
};

class CMainMenu : public Ogre::RenderQueueListener, public UiEventListener {
public:
    explicit CMainMenu(int menuMode);
    ~CMainMenu() override;
    CMainMenu(const CMainMenu&) = delete;
    CMainMenu& operator=(const CMainMenu&) = delete;

    // Draws the documents when the overlay queue (100) of a viewport that
    // shows overlays starts.
    void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation,
                            bool& skipThisInvocation) override;
    // Whether a frame has drawn the documents as they are, not under a
    // fade that still hides or dims them.
    bool shownOnScreen() const { return drawnInSight; }
    // A "submit" of an armed form: disarms it and does what the pressed
    // button stands for.
    void ProcessEvent(UiEvent& event) override;

    // Each shows its document with the keyboard focus and arms its form.
    void showNewProfileForm();
    void showProfilesForm();
    void showMainMenuForm();
    void showInstructionsForm();
    void showBackForm();
    void showControllerForm();
    void showMessageForm();
    void showNotificationForm();

    // Hides the cursor, main-menu, controller and notice documents as a
    // game starts.
    void hideGameStartDocuments();

    // Brings the notice lines in line with the player's notices; every
    // frame of the menu state.
    void updateNotices();

    // When the fade to black ends: into the game, and back to the title.
    void startPlay();
    static void returnToTitle();

    // The title scene's camera pans between its screens.
    void panToScreen(int screen);
    void updatePan();

    // The render state of the documents' pass, and its projection: window
    // pixels (origin top left, y down) to clip space.
    void prepareUiRenderState();
    static void makeOrthoProjection(Ogre::Matrix4& projection);

    // Title scene (MENU_TITLE only).
    std::list<CMenuBackgroundTile*> backgroundTiles;
    float screenX[3] = {0, 0, 0}; // by MenuScreen - 1
    int targetScreen = SCREEN_TITLE;
    int currentScreen = SCREEN_TITLE;
    float logoScale = 1;
    int currentPage = 1;
    int shownPage = -1;
    int pageCount = 4;
    std::string pageMaterials[4];
    Ogre::Entity* pageEntities[2] = {nullptr, nullptr};
    Ogre::SceneNode* pageNodes[2] = {nullptr, nullptr};
    int frontPageNode = -1;
    Ogre::SceneNode* creditsNode = nullptr;
    Ogre::Entity* creditsEntity = nullptr;
    float panElapsed = 0;
    float panRiseElapsed = 0;
    float panFallElapsed = 0;
    float panDuration = 60;
    float panDistanceX = 0;
    float panRise = 600;
    Ogre::Vector3 panStart = Ogre::Vector3::ZERO;
    float panTopY = 1600;
    float panY = 1000;
    Ogre::Entity* logoEntity = nullptr;
    Ogre::Light* logoLight = nullptr;
    Ogre::Light* keyLight = nullptr;
    Ogre::BillboardSet* billboardSet = nullptr;
    Ogre::Billboard* billboard = nullptr;
    float billboardAlpha = 0;
    Ogre::SceneNode* logoNode = nullptr;
    Ogre::SceneNode* billboardNode = nullptr;
    Ogre::Light* backLight = nullptr;
    // The lights hang from nodes of their own, which is how the engine
    // places lights.
    Ogre::SceneNode* logoLightNode = nullptr;
    Ogre::SceneNode* keyLightNode = nullptr;
    Ogre::SceneNode* backLightNode = nullptr;

    // The menu layer of this visit.
    UiSystemInterface* systemInterface = nullptr;
    UiRenderInterface* renderInterface = nullptr;
    UiDocument* cursorDocument = nullptr;
    CActivity* lastActivity = nullptr; // the timed event last started; not owned
    int mode;
    UiFrameListener* rocketListener = nullptr;
    UiDocument* newProfileDocument = nullptr;
    UiDocument* profilesDocument = nullptr;
    UiDocument* mainMenuDocument = nullptr;
    UiDocument* messageDocument = nullptr;
    UiDocument* notificationDocument = nullptr;
    UiDocument* backDocument = nullptr;
    UiDocument* controllerDocument = nullptr;
    UiDocument* instructionsDocument = nullptr;
    UiDocument* noticesDocument = nullptr;

private:
    void initInterface();
    void shutdownInterface();
    void buildScene();
    void buildPlanes();
    void tearDownScene();
    void placeKeyLight(float cameraX, float cameraZ);

    UiDocument* loadTitleDocument(const std::string& file, const char* title);
    void fillDialog(UiDocument* document, const char* title, const char* message);
    void showForm(UiDocument* document, const char* formId);
    void hide(UiDocument* document);
    void showStartingForm();
    void setPageText();
    void startEvent(int type, int parameter);
    void startEvent(int type);
    void leaveForTitle(UiDocument* dialog);
    // From here on the menu is neither drawn nor fed input.
    void detachFromEngine();
    // Into play or back to the paused level: the menu state ends and the
    // loader, on its next frame, deletes this menu.
    void handOverToLoader();

    void newProfileSubmitted(const std::string& name);
    void profilesSubmitted(const std::string& value, int itemOrd);
    void mainMenuSubmitted(const std::string& value);
    void instructionsSubmitted(const std::string& value);
    void controllerSubmitted(const std::string& value);
    void messageSubmitted(const std::string& value);
    void turnPage(int step);
    void startGame();

    // The main menu asked for while the update offer is up; it comes after
    // the offer is declined.
    bool mainMenuDeferred = false;
    bool drawnInSight = false;
    int noticesRevision = -1;
    std::vector<std::string> noticesShown;
};

// The current menu, null before the first.
extern CMainMenu* gMainMenu;
// The context "main" of the current menu; null while there is none.
extern UiContext* gRocketContext;
