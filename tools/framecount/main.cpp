// Counts the pictures an X window shows over a stretch of time, the same
// way for any program: the X server reports each change of the window's
// contents through the Damage extension, and reports closer together than
// a millisecond are one picture, since a buffer swap can reach the server
// in several requests.
//   zelqar_frame_counter WINDOW-ID SECONDS [PICTURES]
// prints the count; 1 when the display or the extension is missing. With
// PICTURES it ends as soon as it has counted that many: a test waits so for
// frames the program has drawn, however slowly a loaded machine draws them.
// The server reports a window's whole contents as damaged the moment the
// count begins; that report is no picture and is left out.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto ONE_PICTURE = std::chrono::milliseconds(1);

// Events queued so far are dropped; the damage is emptied after them.
void startAfresh(Display* display, Damage damage)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
    XDamageSubtract(display, damage, None, None);
    XFlush(display);
}

long countPictures(Display* display, Window window, int damageEvent, Clock::time_point deadline, long enough)
{
    Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    startAfresh(display, damage);
    long pictures = 0;
    Clock::time_point last{};
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (Clock::time_point now = Clock::now(); now < deadline && pictures < enough; now = Clock::now()) {
        if (!XPending(display)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            poll(&connection, 1, int(left) + 1);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEvent + XDamageNotify)
            continue;
        // Emptied again, so that the next change reports anew.
        XDamageSubtract(display, damage, None, None);
        XFlush(display);
        if (now - last > ONE_PICTURE)
            ++pictures;
        last = now;
    }
    XDamageDestroy(display, damage);
    return pictures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: zelqar_frame_counter WINDOW-ID SECONDS [PICTURES]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "zelqar_frame_counter: no display with the Damage extension\n");
        return 1;
    }
    Window window = Window(std::strtoul(argv[1], nullptr, 0));
    auto seconds = std::chrono::duration<double>(std::atof(argv[2]));
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(seconds);
    long enough = argc == 4 ? std::atol(argv[3]) : LONG_MAX;
    std::printf("%ld\n", countPictures(display, window, damageEvent, deadline, enough));
    XCloseDisplay(display);
    return 0;
}
