/*
 * Translates SDL's keys and mouse buttons into the host kit's terms. A key list becomes pairs of
 * SDL key code and program key, which the caller holds and passes back for each key event; nothing
 * is kept here between calls.
 */
#include "host_window/sdl_keys.h"

#include "host_kit/key_remap.h"

namespace window {

// The host kit goes by USB HID usage, which is what SDL's scan codes are.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_PLUS == 0x57 && SDL_SCANCODE_NONUSBACKSLASH == 0x64 &&
              SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7);

namespace {

SDL_Keycode keycode_named(std::string_view name) { return SDL_GetKeyFromName(std::string(name).c_str()); }

// Matches the layout's key code, not the key's place; the first match wins.
const SdlRemap* remap_of(const SDL_Keysym& k, const SdlRemaps& remaps) {
    for (const SdlRemap& r : remaps)
        if (r.sym == k.sym) return &r;
    return nullptr;
}

}  // namespace

bool remaps_from_list(std::string_view list, SdlRemaps& remaps, std::string& error) {
    // Names are compared by the code they resolve to, so "f9" and "F9" are one key.
    const host_kit::KeyRemapList parsed = host_kit::parse_key_remaps(
        list, [](std::string_view name) { return keycode_named(name) != SDLK_UNKNOWN; },
        [](std::string_view a, std::string_view b) { return keycode_named(a) == keycode_named(b); });
    // Cleared before the error check: a bad list leaves no remaps behind.
    remaps.clear();
    if (!parsed.error.empty()) {
        error = parsed.error;
        return false;
    }
    for (const host_kit::KeyRemap& r : parsed.pairs) remaps.push_back({keycode_named(r.host), r.key});
    return true;
}

host_kit::KeyEvent key_event(const SDL_Keysym& k, const SdlRemaps& remaps) {
    host_kit::KeyEvent e;
    e.usage = static_cast<std::uint16_t>(k.scancode);
    // Printable keys have the character as their key code; the others carry the scan code mask.
    e.printed = (k.sym & SDLK_SCANCODE_MASK) ? 0 : static_cast<char32_t>(k.sym);
    e.mods = {.shift = (k.mod & KMOD_SHIFT) != 0,
              .caps_lock = (k.mod & KMOD_CAPS) != 0,
              .num_lock = (k.mod & KMOD_NUM) != 0,
              .ctrl = (k.mod & KMOD_CTRL) != 0,
              .alt = (k.mod & KMOD_ALT) != 0,
              .gui = (k.mod & KMOD_GUI) != 0};
    // A remap is added beside usage and character, which still describe the pressed key.
    if (const SdlRemap* r = remap_of(k, remaps)) e.remap = r->key;
    return e;
}

// SDL numbers middle 2 and right 3, so shifting by its number would swap their bits.
int mouse_button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

}  // namespace window
