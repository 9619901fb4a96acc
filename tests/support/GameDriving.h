#pragma once
// The real game driven as a player drives it, for the window tests: its
// start against the local service, presses and clicks that a frame sees,
// the start-up screens, a saved profile to start from and a flight into
// the formation. Each step waits on what the game did (its log, its
// pictures), never on the wall clock.

#include "resources/ProfileRecord.h"
#include "tests/support/GameLog.h"
#include "tests/support/OnlineService.h"
#include "tests/support/Processes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// Places of the controls at 800 x 600, as the menu documents lay them out.
struct Point {
    int x, y;
};
constexpr Point FIRST_PROFILE = {101, 319};
constexpr Point PROCEED = {205, 357};
constexpr Point START = {400, 329};
constexpr Point QUIT = {400, 529};
constexpr Point YES = {301, 363};
constexpr Point NO = {496, 363};

// Where a control of the title's forms that stands at `at` in a window of
// 800 x 600 stands in one of `width` x `height`, 600 high or more: the
// forms are centred across the window and begin 42% of its height down.
Point onTitleForm(Point at, int width, int height);

// Pictures from the title's build until it runs and has faded in: the
// warm-up's 20 frames, then a fade of 20 ticks at a tick or more a frame.
constexpr int TITLE_RUNNING_PICTURES = 45;

// The challenge secret the game and the local service share.
extern const std::string ROAD_SUFFIX;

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

// The real game from its private folder, against the local service; its
// command line is `argv` when given (the game under another user), and
// `extraEnv` adds to or replaces its settings.
bool startGame(ChildProcess& zelqar, const std::string& game, const LocalService& service,
               const std::vector<std::string>& argv = {},
               const std::map<std::string, std::string>& extraEnv = {});

// Past the splash and, unless the game saves nothing and so skips it, the
// saving information, each skipped once it takes a skip, to the title's
// first form (`form`, its element id); returns its picture once its fade-in
// is over (build/test-output/<prefix>-<form>.png), empty when a screen did
// not come.
std::string passIntroScreens(unsigned long window, GameLog& log, const std::string& prefix,
                             const std::string& form, bool savingScreen = true);

// The game folder's one profile, "Last", as `shape` leaves it; its file is
// left in gProfilesPath.
void saveProfile(const std::string& game, const std::function<void(CProfileRecord&)>& shape);
// "Last" at level 2 with a score of 5000 on its last life, with so little
// energy that whatever strikes the ship first ends the game.
void saveLastLifeProfile(const std::string& game);

// From the start-up screens into the saved game: the profile is chosen, the
// title's logo flies in, and Start is clicked; returns once the level's
// intro is over, with the profile list's picture in `list` when given. The
// window is `width` x `height`.
void playSavedGame(unsigned long window, GameLog& log, const std::string& prefix, int level,
                   bool savingScreen = true, std::string* list = nullptr, int width = 800, int height = 600);

// The notices over the title in a picture of the window at 800 x 600, as
// Tesseract reads them, a line each; lettering that is no notice's is left
// out.
std::string noticesOnScreen(const std::string& png);

// The notices over the title as they stand once they say `first`, the same
// at two readings in a row: the window is read again until then (a fade
// still dims them, say), and what it said last is returned when they never
// do.
std::string waitForNotices(unsigned long window, const std::string& name, const std::string& first);

// Level 2's formation leaves its middle columns empty, but its nearest
// column stands within the ship's reach: steered left to the wall and on
// forward, the ship flies into it. The keys are pressed anew each second,
// since a key already down when play begins is not seen; the flight ends
// when `struck` holds, or after the patience of a step.
bool flyIntoTheFormation(unsigned long window, const std::function<bool()>& struck);

} // namespace TestSupport
