#pragma once
// SDL's keys and mouse buttons as the host kit takes them: a key as its place, the character
// the layout prints on it, the modifiers and what PIXANE_KEYS makes of it (what it then does is
// host_kit::key_action's to say).

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "host_kit/host_keys.h"
#include "pc/keys.h"

namespace window {

// The keys PIXANE_KEYS gives the program in place of others, by SDL key code.
struct SdlRemap {
    SDL_Keycode sym;
    pc::NamedKey key;
};
using SdlRemaps = std::vector<SdlRemap>;

// PIXANE_KEYS read with SDL's key names (SDL_GetKeyName: "=", "F9", "Keypad +", "Right Ctrl");
// false with one line in `error` for a bad list.
bool remaps_from_list(std::string_view list, SdlRemaps& remaps, std::string& error);

// The key as the host kit takes it.
host_kit::KeyEvent key_event(const SDL_Keysym& keysym, const SdlRemaps& remaps);

// The driver's button bit of an SDL mouse button (0 for the others).
int mouse_button_bit(Uint8 sdl_button);

}  // namespace window
