#pragma once
// The menus over the title scene: one object per menu visit, built for the
// mode in gMenuMode.

class CMainMenu {
public:
    explicit CMainMenu(int menuMode);
    ~CMainMenu();

    // Shows the main-menu form (the title logo has arrived, or a game was
    // started before).
    void showMainMenuForm();
    // Hides the cursor, main-menu and controller documents as a game starts.
    void hideGameStartDocuments();
    // Steps the title camera's pan between the title screens.
    void updatePan();
    // At the end of the fade into a game, and back to the title.
    void startPlay();
    void returnToTitle();

    int mode;
};

extern CMainMenu* gMainMenu;

class UiContext;
// The context "main" of the current menu; null while there is none.
extern UiContext* gRocketContext;
