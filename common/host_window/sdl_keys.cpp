#include "host_window/sdl_keys.h"

#include "host_kit/keymap.h"

namespace window {

// The translation table goes by USB HID usage, which is what SDL's scan codes are.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_PLUS == 0x57 && SDL_SCANCODE_NONUSBACKSLASH == 0x64);

std::optional<pc::Key> pc_key(const SDL_Keysym& k) {
    // Printable keys have the character as their key code; the others carry the scan code mask.
    const char32_t printed = (k.sym & SDLK_SCANCODE_MASK) ? 0 : static_cast<char32_t>(k.sym);
    return host_kit::translate_key(static_cast<std::uint16_t>(k.scancode), printed);
}

KeyAction key_action(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& k = event.keysym;
    KeyAction a;
    const bool alt = (k.mod & KMOD_ALT) != 0;
    if (k.scancode == SDL_SCANCODE_F11 || (alt && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER))) {
        a.kind = KeyAction::Kind::fullscreen;
        return a;
    }
    if (k.scancode == SDL_SCANCODE_F12) {
        a.kind = (k.mod & KMOD_SHIFT) != 0 ? KeyAction::Kind::capture : KeyAction::Kind::screenshot;
        return a;
    }
    // The PC's keyboard words here are those without Ctrl and Alt; the programs know no others.
    if ((k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return a;
    const std::optional<pc::Key> key = pc_key(k);
    if (!key) return a;
    a.kind = KeyAction::Kind::program;
    a.key = *key;
    a.shift = (k.mod & KMOD_SHIFT) != 0;
    a.caps_lock = (k.mod & KMOD_CAPS) != 0;
    a.num_lock = (k.mod & KMOD_NUM) != 0;
    return a;
}

int mouse_button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

}  // namespace window
