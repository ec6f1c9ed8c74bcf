#pragma once
// What SDL does not tell about a window on an X server, asked of the server itself. Nothing of
// it is needed elsewhere: on another display server, and in a build without Xlib
// (no_x11_window.cpp), the answers are "unknown".

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "host_kit/viewport.h"

namespace window {

class X11Window {
public:
    explicit X11Window(SDL_Window* w);

    // The window's size as the server has it. SDL takes a full-screen request for done at once;
    // without a window manager nobody carries it out, and the window keeps its size while SDL
    // reports the desktop's.
    std::optional<host_kit::Size> drawable_size() const;

    // Sleeps until the server has sent something or `timeout_ns` has passed, to the
    // microsecond, with one call to the kernel: true when something came (or Xlib holds events
    // it has read already), false when the time ran out, nothing when this is no X window (the
    // caller waits another way).
    std::optional<bool> wait_for_events(std::uint64_t timeout_ns);

private:
    // Unused in a build without Xlib.
    [[maybe_unused]] void* display_ = nullptr;  // Display*, kept out of this header with the rest of Xlib
    [[maybe_unused]] unsigned long window_ = 0;
    [[maybe_unused]] unsigned long flushed_request_ = 0;  // the next request's number at the last flush
};

// Xlib ends the process when the connection to the X server is lost (exit status 1, from inside
// whatever call found it out, with no way back into it). From this call on, Xlib calls `lost`
// instead, with the display's name; `lost` must end the process itself, it cannot return.
void on_display_lost(void (*lost)(const char* display_name));

}  // namespace window
