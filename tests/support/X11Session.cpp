/*
 * Finds, checks and drives another program's window for tests. Finding, checking and closing go
 * through Xlib, over a connection that each of these calls opens and closes again; focus, keys,
 * clicks, sizes and pictures go through programs run as children, where exit code 0 counts as
 * success. Both halves share nothing but the window's numeric id, which waitForWindow supplies and
 * the other helpers take. Calls that press keys set the focus first, while letting keys up relies
 * on whatever state the earlier calls left.
 */
#include "tests/support/X11Session.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace TestSupport {

namespace {

// One connection per call keeps the helpers independent of each other.
struct DisplayConnection {
    // A null name makes Xlib read $DISPLAY. The pointer stays null when no server answers, so
    // users of this struct test it before any other Xlib call.
    Display* display = XOpenDisplay(nullptr);
    ~DisplayConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

// Xlib's default handler ends the process on an error such as BadWindow. A window can vanish
// between being listed and being asked about; with this handler the request merely returns 0. The
// handler is set for the whole process, not per connection.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Searches depth first: each child is tested itself, then its own subtree, and the first match
// ends the search at every level of the recursion.
unsigned long findWindow(Display* display, Window parent, const std::string& title)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name) {
            // The title must match in full, and IsViewable also requires every ancestor to be
            // mapped, so a window that is created but not yet shown is passed over.
            if (title == name && XGetWindowAttributes(display, children[i], &attributes)
                && attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

std::string idText(unsigned long window) { return std::to_string(window); }

} // namespace

bool haveDisplay()
{
    if (!std::getenv("DISPLAY"))
        return false;
    DisplayConnection c;
    return c.display != nullptr;
}

unsigned long waitForWindow(const std::string& title, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The body runs before the deadline is checked, so a timeout of 0 still gets one try. With 120
    // ms and quick searches, tries fall at about 0, 50 and 100 ms, and the check at 150 ms ends
    // the loop.
    do {
        {
            // The inner scope closes the connection before the sleep, so none is held open between
            // tries.
            DisplayConnection c;
            if (c.display) {
                XSetErrorHandler(ignoreXErrors);
                if (unsigned long w = findWindow(c.display, DefaultRootWindow(c.display), title))
                    return w;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool windowExists(unsigned long window)
{
    DisplayConnection c;
    if (!c.display)
        return false;
    XSetErrorHandler(ignoreXErrors);
    XWindowAttributes attributes;
    // Asks the server itself, so a window that is merely unmapped still counts as existing.
    return XGetWindowAttributes(c.display, Window(window), &attributes) != 0;
}

bool closeLikeWindowManager(unsigned long window)
{
    DisplayConnection c;
    if (!c.display)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(c.display, "WM_PROTOCOLS", True);
    // Format 32 makes the receiver read the data as longs: the protocol atom first, then the
    // timestamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(c.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation, the server delivers the event to the client
    // that created the window. A nonzero result tells only that the request was made up, not that
    // the program acted on it.
    bool sent = XSendEvent(c.display, Window(window), False, NoEventMask, &event) != 0;
    XFlush(c.display);
    return sent;
}

// Real (XTEST) key events reach the focused window; there is no window
// manager under Xvfb, so the focus is set directly.
bool focus(unsigned long window)
{
    // With --sync, xdotool waits for the focus change to happen, so a key sent afterwards does not
    // overtake it.
    return runProgram({"xdotool", "windowfocus", "--sync", idText(window)}) == 0;
}

bool pressKey(unsigned long window, const std::string& key)
{
    return focus(window) && runProgram({"xdotool", "key", key}) == 0;
}

bool holdKey(unsigned long window, const std::string& key, int milliseconds)
{
    if (!focus(window) || runProgram({"xdotool", "keydown", key}) != 0)
        return false;
    // The key is down in the X server, not in a running xdotool, so it stays held after keydown
    // exits and through this sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return runProgram({"xdotool", "keyup", key}) == 0;
}

namespace {

bool sendKeys(const char* action, const std::vector<std::string>& keys)
{
    // All keys go into one run, for example xdotool keydown Left space, rather than one process
    // per key.
    std::vector<std::string> argv = {"xdotool", action};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return runProgram(argv) == 0;
}

} // namespace

bool keysDown(unsigned long window, const std::vector<std::string>& keys)
{
    // An empty list succeeds without running anything or moving the focus.
    return keys.empty() || (focus(window) && sendKeys("keydown", keys));
}

bool keysUp(const std::vector<std::string>& keys)
{
    return keys.empty() || sendKeys("keyup", keys);
}

bool clickAt(unsigned long window, int x, int y)
{
    // The --window option makes x and y count from the window's own top left corner. Move and
    // click are chained in one run, and button 1 is the left one.
    return runProgram({"xdotool", "mousemove", "--window", idText(window), std::to_string(x),
                       std::to_string(y), "click", "1"})
        == 0;
}

bool resizeWindow(unsigned long window, int width, int height)
{
    return runProgram({"xdotool", "windowmove", idText(window), "0", "0", "windowsize", idText(window),
                       std::to_string(width), std::to_string(height)})
        == 0;
}

std::string screenshotWindow(unsigned long window, const std::string& name)
{
    std::string path = testOutputPath(name + ".png");
    if (runProgram({"import", "-window", idText(window), path}) != 0)
        return "";
    return path;
}

} // namespace TestSupport
