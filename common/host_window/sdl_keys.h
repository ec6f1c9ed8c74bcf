#pragma once
// What a key of the window's keyboard does: a key for the program, or one of the host's own
// (F11 and Alt+Enter switch full screen, F12 takes a screenshot, Shift+F12 starts and stops a
// capture; the program never sees them).

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace window {

struct KeyAction {
    enum class Kind { none, program, fullscreen, screenshot, capture } kind = Kind::none;
    pc::Key key = pc::Key::escape;
    bool shift = false;
    bool shift_forced = false;  // the key PIXANE_KEYS gives is a shifted one (its repeats too)
    bool caps_lock = false;
    bool num_lock = false;
};

// The keys PIXANE_KEYS gives the program in place of others, by SDL key code.
struct SdlRemap {
    SDL_Keycode sym;
    pc::NamedKey key;
};
using SdlRemaps = std::vector<SdlRemap>;

// PIXANE_KEYS read with SDL's key names (SDL_GetKeyName: "=", "F9", "Keypad +", "Right Ctrl");
// false with one line in `error` for a bad list.
bool remaps_from_list(std::string_view list, SdlRemaps& remaps, std::string& error);

// A key given again by PIXANE_KEYS is the program's, before the window's own keys (F11, F12).
KeyAction key_action(const SDL_KeyboardEvent& event, const SdlRemaps& remaps);

// The PC key this keyboard key is, whatever modifiers are held (for its release).
std::optional<pc::Key> pc_key(const SDL_Keysym& keysym, const SdlRemaps& remaps);

// The driver's button bit of an SDL mouse button (0 for the others).
int mouse_button_bit(Uint8 sdl_button);

}  // namespace window
