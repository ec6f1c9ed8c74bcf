#include "host_window/sdl_keys.h"

#include "host_kit/key_remap.h"
#include "host_kit/keymap.h"

namespace window {

// The translation table goes by USB HID usage, which is what SDL's scan codes are.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_PLUS == 0x57 && SDL_SCANCODE_NONUSBACKSLASH == 0x64);

namespace {

SDL_Keycode keycode_named(std::string_view name) { return SDL_GetKeyFromName(std::string(name).c_str()); }

const SdlRemap* remap_of(const SDL_Keysym& k, const SdlRemaps& remaps) {
    for (const SdlRemap& r : remaps)
        if (r.sym == k.sym) return &r;
    return nullptr;
}

bool is_modifier(SDL_Keycode sym) {
    return sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT || sym == SDLK_LGUI ||
           sym == SDLK_RGUI;
}

}  // namespace

bool remaps_from_list(std::string_view list, SdlRemaps& remaps, std::string& error) {
    const host_kit::KeyRemapList parsed = host_kit::parse_key_remaps(
        list, [](std::string_view name) { return keycode_named(name) != SDLK_UNKNOWN; },
        [](std::string_view a, std::string_view b) { return keycode_named(a) == keycode_named(b); });
    remaps.clear();
    if (!parsed.error.empty()) {
        error = parsed.error;
        return false;
    }
    for (const host_kit::KeyRemap& r : parsed.pairs) remaps.push_back({keycode_named(r.host), r.key});
    return true;
}

std::optional<pc::Key> pc_key(const SDL_Keysym& k, const SdlRemaps& remaps) {
    if (const SdlRemap* r = remap_of(k, remaps)) return r->key.key;
    // Printable keys have the character as their key code; the others carry the scan code mask.
    const char32_t printed = (k.sym & SDLK_SCANCODE_MASK) ? 0 : static_cast<char32_t>(k.sym);
    return host_kit::translate_key(static_cast<std::uint16_t>(k.scancode), printed);
}

KeyAction key_action(const SDL_KeyboardEvent& event, const SdlRemaps& remaps) {
    const SDL_Keysym& k = event.keysym;
    KeyAction a;
    a.shift = (k.mod & KMOD_SHIFT) != 0;
    a.caps_lock = (k.mod & KMOD_CAPS) != 0;
    a.num_lock = (k.mod & KMOD_NUM) != 0;
    // A Ctrl or Alt given as another key holds its own modifier down while it is pressed.
    const bool chorded = (k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0 && !is_modifier(k.sym);
    if (const SdlRemap* r = remap_of(k, remaps); r && !chorded) {
        a.kind = KeyAction::Kind::program;
        a.key = r->key.key;
        a.shift_forced = r->key.shift;
        a.shift = a.shift || a.shift_forced;
        return a;
    }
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
    const std::optional<pc::Key> key = pc_key(k, {});
    if (!key) return a;
    a.kind = KeyAction::Kind::program;
    a.key = *key;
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
