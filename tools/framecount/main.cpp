// Counts the pictures an X window shows over a stretch of time, the same
// way for any program: the X server reports each change of the window's
// contents through the Damage extension, and reports closer together than
// a millisecond are one picture, since a buffer swap can reach the server
// in several requests.
//   zelqar_frame_counter [--pictures N] [--ready-file FILE] WINDOW-ID SECONDS
// prints the count; 1 when the display or the extension is missing. With
// --pictures it ends as soon as it has counted that many: a test waits so
// for frames a program has drawn, however slowly a loaded machine draws
// them. The ready file is made once the count has begun, for a test that
// draws its frames only then.
// The server reports a window's whole contents as damaged the moment the
// count begins; that report is no picture and is left out.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

struct Count {
    Window window = 0;
    Clock::time_point deadline;
    long enough = LONG_MAX;
    const char* readyFile = nullptr;
};

// The count has begun: the ready file says so, when there is one.
void announceReady(const char* readyFile)
{
    if (!readyFile)
        return;
    if (std::FILE* file = std::fopen(readyFile, "w"))
        std::fclose(file);
}

long countPictures(Display* display, const Count& count, int damageEvent)
{
    Damage damage = XDamageCreate(display, count.window, XDamageReportNonEmpty);
    startAfresh(display, damage);
    announceReady(count.readyFile);
    const Clock::time_point deadline = count.deadline;
    long pictures = 0;
    Clock::time_point last{};
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (Clock::time_point now = Clock::now(); now < deadline && pictures < count.enough; now = Clock::now()) {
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

int usage()
{
    std::fprintf(stderr, "usage: zelqar_frame_counter [--pictures N] [--ready-file FILE] WINDOW-ID SECONDS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Count count;
    int at = 1;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        if (std::strcmp(argv[at], "--pictures") == 0)
            count.enough = std::atol(argv[at + 1]);
        else if (std::strcmp(argv[at], "--ready-file") == 0)
            count.readyFile = argv[at + 1];
        else
            return usage();
    }
    if (argc - at != 2)
        return usage();
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "zelqar_frame_counter: no display with the Damage extension\n");
        return 1;
    }
    count.window = Window(std::strtoul(argv[at], nullptr, 0));
    auto seconds = std::chrono::duration<double>(std::atof(argv[at + 1]));
    count.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(seconds);
    std::printf("%ld\n", countPictures(display, count, damageEvent));
    XCloseDisplay(display);
    return 0;
}
