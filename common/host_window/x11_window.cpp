#include "host_window/x11_window.h"

#include <poll.h>

#include <ctime>

// SDL's description of a window carries the X display and window only when told that the X11
// driver may be there; Debian's SDL headers do not say so themselves.
#define SDL_VIDEO_DRIVER_X11 1
#include <SDL_syswm.h>

namespace window {

namespace {

Display* display_of(void* d) { return static_cast<Display*>(d); }

void (*display_lost)(const char*) = nullptr;

// Should the handler come back after all, Xlib ends the process as it always does.
int connection_lost(Display* d) {
    if (display_lost != nullptr) display_lost(DisplayString(d));
    return 0;
}

}  // namespace

void on_display_lost(void (*lost)(const char* display_name)) {
    display_lost = lost;
    XSetIOErrorHandler(connection_lost);
}

X11Window::X11Window(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
}

std::optional<host_kit::Size> X11Window::drawable_size() const {
    if (display_ == nullptr) return std::nullopt;
    ::Window root;
    int x, y;
    unsigned int w, h, border, depth;
    if (!XGetGeometry(display_of(display_), window_, &root, &x, &y, &w, &h, &border, &depth)) return std::nullopt;
    return host_kit::Size{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<bool> X11Window::wait_for_events(std::uint64_t timeout_ns) {
    if (display_ == nullptr) return std::nullopt;
    Display* d = display_of(display_);
    if (XEventsQueued(d, QueuedAlready) > 0) return true;
    // Requests made since the last look (SDL's, ours) may wait to be sent, and their replies may
    // have brought events that Xlib has read but not queued: XFlush sends them and queues those.
    // It also reads the socket, twice, which at rest (a hundred waits a second, nobody asking
    // anything of the server) is worth leaving out.
    if (NextRequest(d) != flushed_request_) {
        XFlush(d);
        flushed_request_ = NextRequest(d);
        if (XEventsQueued(d, QueuedAlready) > 0) return true;
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    const timespec timeout{static_cast<std::time_t>(timeout_ns / 1'000'000'000), static_cast<long>(timeout_ns % 1'000'000'000)};
    return ppoll(&fd, 1, &timeout, nullptr) != 0;
}

}  // namespace window
