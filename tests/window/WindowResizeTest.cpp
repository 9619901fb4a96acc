// The real game in a window whose size changes as it runs, as a player
// drags or maximises it: what it shows afterwards is what a start in that
// size shows, and its controls take clicks where they are drawn. The game
// starts in a window of 800 x 600, or of the size its ogre.cfg gives for
// the pictures to compare with. Pictures go to
// build/test-output/resize-*.png.

#include "resources/ProfileStore.h"
#include "tests/support/GameDriving.h"
#include "tests/support/Patience.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>

using namespace TestSupport;

namespace {

struct Size {
    int width, height;
};

constexpr Size START_SIZE = {800, 600};
// The main menu's Credits at 800 x 600.
constexpr Point CREDITS = {400, 449};

std::string sizeText(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

bool operator==(Size a, Size b)
{
    return a.width == b.width && a.height == b.height;
}

// The engine settings of a game started in a window of `size`.
void configureWindow(const std::string& game, Size size)
{
    std::ofstream config(game + "ogre.cfg");
    config << "Render System=OpenGL Rendering Subsystem\n\n[OpenGL Rendering Subsystem]\n"
           << "Full Screen=No\nVideo Mode=" << size.width << " x " << size.height << "\n";
}

// The real game in a fresh folder, in a window of `size`; killed at the
// end unless it has ended.
class SizedGame {
public:
    SizedGame(const std::string& name, Size size)
        : folder(privateGameFolder(name))
        , log(folder + "Ogre.log")
    {
        if (!(size == START_SIZE))
            configureWindow(folder, size);
    }

    void start(const LocalService& service)
    {
        ASSERT_TRUE(startGame(zelqar, folder, service));
        window = waitForWindow("Zelqar", PATIENCE_MS);
        ASSERT_NE(window, 0u);
    }

    // Gives the window `size` and waits until the game has laid itself out
    // for it and drawn it so.
    void resize(Size size)
    {
        ASSERT_TRUE(resizeWindow(window, size.width, size.height));
        ASSERT_NO_FATAL_FAILURE(waitForLine(
            log, "Window: laid out for " + std::to_string(size.width) + " x " + std::to_string(size.height)));
        ASSERT_NO_FATAL_FAILURE(waitForPictures(window, 2));
    }

    std::string folder;
    GameLog log;
    ChildProcess zelqar;
    unsigned long window = 0;
};

// The title's list of profiles into `picture`, as it stands once its
// fade-in is over, in a game started in a window of `start` and, when
// `shown` differs, resized to that once the list is up. The list has no
// text field, whose caret would come and go between two pictures.
void profileList(const LocalService& service, Size start, Size shown, std::string& picture)
{
    const std::string name = "resize-" + sizeText(start) + "-to-" + sizeText(shown);
    SizedGame game(name, start);
    ASSERT_NO_FATAL_FAILURE(saveProfile(game.folder, [](CProfileRecord&) {}));
    ASSERT_NO_FATAL_FAILURE(game.start(service));
    picture = passIntroScreens(game.window, game.log, name, "profilesform");
    ASSERT_FALSE(picture.empty()) << "the list of profiles did not come";
    if (shown == start)
        return;
    ASSERT_NO_FATAL_FAILURE(game.resize(shown));
    picture = waitForSteadyPicture(game.window, name + "-resized", "", PATIENCE_MS);
    ASSERT_FALSE(picture.empty());
}

// A picture of level 1 once its intro is over, in a game started in a
// window of `start` and, when `shown` differs, resized to that then.
void levelOne(const LocalService& service, Size start, Size shown, std::string& picture)
{
    const std::string name = "resize-level-" + sizeText(start) + "-to-" + sizeText(shown);
    SizedGame game(name, start);
    ASSERT_NO_FATAL_FAILURE(saveProfile(game.folder, [](CProfileRecord& record) {
        record.score = 31400;
        record.lives = 4;
    }));
    ASSERT_NO_FATAL_FAILURE(game.start(service));
    ASSERT_NO_FATAL_FAILURE(
        playSavedGame(game.window, game.log, name, 1, true, nullptr, start.width, start.height));
    if (!(shown == start))
        ASSERT_NO_FATAL_FAILURE(game.resize(shown));
    else
        ASSERT_NO_FATAL_FAILURE(waitForPictures(game.window, 2));
    picture = screenshotWindow(game.window, name);
    ASSERT_FALSE(picture.empty());
}

// A part of a picture, named for the failure's message.
struct PicturePart {
    const char* name;
    PictureBox box;
};

// Each part of the resized game's picture is as the started one shows it.
void expectAlike(const std::string& resized, const std::string& started,
                 std::initializer_list<PicturePart> parts)
{
    for (const PicturePart& part : parts)
        EXPECT_LT(differenceWithin(resized, started, part.box), 0.005) << part.name;
}

} // namespace

// The title's 3-D scene, its list of profiles and the HUD's version line after a
// resize to a wider and to a smaller window, each beside a start in that
// size. Before the game followed its window, the scene was stretched (the
// star ring an ellipse), the form stayed where 800 x 600 puts it and the
// version line floated above the bottom edge or fell below it.
TEST(WindowResize, TheTitleLooksAsAStartInTheNewSizeWould)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("resize-title-service"), ROAD_SUFFIX));
    for (Size size : {Size{1000, 560}, Size{640, 400}}) {
        SCOPED_TRACE(sizeText(size));
        std::string started, resized;
        ASSERT_NO_FATAL_FAILURE(profileList(service, size, size, started));
        ASSERT_NO_FATAL_FAILURE(profileList(service, START_SIZE, size, resized));
        const int w = size.width, h = size.height;
        expectAlike(resized, started,
                    {
                        // Above the list, and right of the pointer's place at the top left.
                        {"the 3-D scene", {40, 0, w - 40, h * 3 / 10}},
                        {"the list of profiles", {0, h * 3 / 10, w, h * 6 / 10}},
                        {"the HUD's version line", {0, h - 24, 64, 24}},
                    });
    }
}

// Clicks after a resize land on the controls drawn under the pointer: in a
// window grown to the whole display, the list's Proceed, the main menu's
// Credits and the credits' Back at the bottom edge, below the 600 rows the
// mouse was first given; in one shrunk to 640 x 400, the main menu's last
// button, Quit, which a layout for 800 x 600 leaves below the window.
TEST(WindowResize, TheMenusTakeClicksWhereTheyAreDrawnAfterEachResize)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("resize-clicks-service"), ROAD_SUFFIX));
    SizedGame game("resize-clicks", START_SIZE);
    ASSERT_NO_FATAL_FAILURE(saveProfile(game.folder, [](CProfileRecord&) {}));
    ASSERT_NO_FATAL_FAILURE(game.start(service));
    ASSERT_FALSE(passIntroScreens(game.window, game.log, "resize-clicks", "profilesform").empty());

    // The places as the menu documents lay them out at each size.
    const Size whole = {1024, 768};
    ASSERT_NO_FATAL_FAILURE(game.resize(whole));
    ASSERT_NO_FATAL_FAILURE(click(game.window, onTitleForm(FIRST_PROFILE, whole.width, whole.height)));
    ASSERT_NO_FATAL_FAILURE(click(game.window, onTitleForm(PROCEED, whole.width, whole.height)));
    ASSERT_NO_FATAL_FAILURE(waitForLine(game.log, "Menu: form mainmenuform shown"));
    ASSERT_NO_FATAL_FAILURE(click(game.window, onTitleForm(CREDITS, whole.width, whole.height)));
    ASSERT_NO_FATAL_FAILURE(waitForLine(game.log, "Menu: form backform shown"));
    // The bar stands 18 pixels above the window's bottom edge.
    ASSERT_NO_FATAL_FAILURE(click(game.window, {whole.width / 2, whole.height - 46})); // Back
    ASSERT_NO_FATAL_FAILURE(waitForLine(game.log, "Menu: form mainmenuform shown"));

    // Below 600 rows the forms are packed closer and, below 480, begin
    // higher: Quit's place as the menu lays it out at this size.
    ASSERT_NO_FATAL_FAILURE(game.resize({640, 400}));
    ASSERT_NO_FATAL_FAILURE(click(game.window, {320, 357}));
    int exitCode = -1;
    EXPECT_TRUE(game.zelqar.waitForExit(PATIENCE_MS, &exitCode)) << "Quit did not end the game";
    EXPECT_EQ(exitCode, 0);
}

// Level 1 in play, resized to a window both wider and higher, beside a
// start in that size: the corridor beyond the formation (its walls and its
// floor's marks, where no enemy flies yet) and the HUD's score and lives at
// the bottom left. Before the game followed its window, the corridor was
// stretched and the HUD floated 100 rows above the bottom edge.
TEST(WindowResize, PlayAndItsHudFollowTheWindow)
{
    REQUIRE_DISPLAY();
    LocalService service;
    ASSERT_TRUE(service.start(makeScratchDir("resize-play-service"), ROAD_SUFFIX));
    const Size size = {1000, 700};
    std::string started, resized;
    ASSERT_NO_FATAL_FAILURE(levelOne(service, size, size, started));
    ASSERT_NO_FATAL_FAILURE(levelOne(service, START_SIZE, size, resized));
    expectAlike(resized, started,
                {
                    {"the corridor beyond the formation", {0, 0, size.width, size.height / 4}},
                    {"the HUD's score and lives", {0, size.height - 44, 120, 44}},
                });
}
