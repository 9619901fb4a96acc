#pragma once
// The real game driven as a player drives it: started from a private game
// folder, past its start-up screens, its controls clicked and its keys
// pressed through xdotool, and waited on by what it logs and draws, never
// by the wall clock.

#include "tests/support/GameLog.h"

#include <functional>
#include <string>
#include <vector>

struct CProfileRecord;

namespace TestSupport {

class ChildProcess;
class LocalService;

// A place in the window, in pixels from its top left.
struct Point {
    int x, y;
};

// Places of the controls at 800 x 600, as the menu documents lay them out.
constexpr Point FIRST_PROFILE = {101, 319};
constexpr Point PROCEED = {205, 357};
constexpr Point START = {400, 329};
constexpr Point QUIT = {400, 529};

// Where a control of the title's forms that stands at `at` in a window of
// 800 x 600 stands in one of `width` x `height`, 600 high or more: the
// forms are centred across the window and begin 42% of its height down.
Point onTitleForm(Point at, int width, int height);

// The hiscore secret that the game and the local service of these tests
// share.
extern const char* const GAME_SUFFIX;

// A press long enough to be seen by a frame even on a slow software renderer.
void press(unsigned long window, const std::string& key);

// The game draws `count` more pictures. A frame reads its input before it
// draws, so by the second of them a frame has read whatever reached the
// window before the first.
void waitForPictures(unsigned long window, int count);

// The pointer reaches the control a frame before the button goes down, as
// a hand moves it: OIS reports a frame's button presses before its
// movement.
void click(unsigned long window, Point at);

// The game's log says when a screen or form is up, by the game's own clock.
void waitForLine(GameLog& log, const std::string& line);

// The real game from its private folder without the settings dialog (so
// in the window ogre.cfg there sets, else 800 x 600), against `service`
// when one is given; its command line is `argv` when given (the game under
// another user).
bool startGame(ChildProcess& zelqar, const std::string& game, const LocalService* service = nullptr,
               const std::vector<std::string>& argv = {});

// Past the splash and the saving information, each skipped once it takes
// a skip, to the title's first form (`form`, its element id); returns its
// picture once its fade-in is over (build/test-output/<prefix>-<form>.png),
// empty when a screen did not come.
std::string passIntroScreens(unsigned long window, GameLog& log, const std::string& prefix,
                             const std::string& form);

// The game folder's one profile, "Last", as `shape` leaves it.
void saveProfile(const std::string& game, const std::function<void(CProfileRecord&)>& shape);

// From the start-up screens into the saved game: the profile is chosen, the
// title's logo flies in, and Start is clicked; returns once the level's
// intro is over. The window is `width` x `height`.
void playSavedGame(unsigned long window, GameLog& log, const std::string& prefix, int level, int width = 800,
                   int height = 600);

} // namespace TestSupport
