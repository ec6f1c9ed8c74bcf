#pragma once
// What a key of the window's keyboard does: a key for the program, or one of the host's own
// (F11 and Alt+Enter switch full screen, F12 takes a screenshot, Shift+F12 starts and stops a
// capture; the program never sees them).

#include <SDL.h>

#include <optional>

#include "pc/keys.h"

namespace window {

struct KeyAction {
    enum class Kind { none, program, fullscreen, screenshot, capture } kind = Kind::none;
    pc::Key key = pc::Key::escape;
    bool shift = false;
    bool caps_lock = false;
    bool num_lock = false;
};

KeyAction key_action(const SDL_KeyboardEvent& event);

// The PC key this keyboard key is, whatever modifiers are held (for its release).
std::optional<pc::Key> pc_key(const SDL_Keysym& keysym);

// The driver's button bit of an SDL mouse button (0 for the others).
int mouse_button_bit(Uint8 sdl_button);

}  // namespace window
