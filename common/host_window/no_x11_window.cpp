// A build without Xlib (PIXANE_X11 off): SDL alone runs the window. Every window is then one
// that is not on an X server, as far as the host can tell: its size is SDL's, and it waits for
// events through SDL.
#include "host_window/x11_window.h"

namespace window {

X11Window::X11Window(SDL_Window*) {}

std::optional<host_kit::Size> X11Window::drawable_size() const { return std::nullopt; }

std::optional<bool> X11Window::wait_for_events(std::uint64_t) { return std::nullopt; }

// Without Xlib the host cannot hear of the display's loss before SDL does; SDL's own handling
// stands.
void on_display_lost(void (*)(const char*)) {}

}  // namespace window
