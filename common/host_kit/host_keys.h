#pragma once
// What a key of the host's keyboard does, the same in every live host: a key for the program, or
// one of the host's own (F11 and Alt+Enter switch full screen, F12 takes a screenshot,
// Shift+F12 starts and stops a capture; the program never sees them), or nothing. The page's
// copy of the host's keys is printed from this table by the web build (host_web/page_tables.cpp).

#include <array>
#include <cstdint>
#include <optional>

#include "pc/keys.h"

namespace host_kit {

struct KeyMods {
    bool shift = false;
    bool caps_lock = false;
    bool num_lock = false;
    bool ctrl = false;
    bool alt = false;
    bool gui = false;  // the system key (Windows, Command)
};

// A key of the host's keyboard going down or up, as the platform saw it.
struct KeyEvent {
    std::uint16_t usage = 0;  // its place: the USB HID usage (0 for a key the platform cannot place)
    char32_t printed = 0;     // the character the user's layout prints on it without modifiers; 0: none
    KeyMods mods;             // the modifiers and locks as they stand with this key down (or up)
    std::optional<pc::NamedKey> remap;  // the key PIXANE_KEYS gives the program in its place
};

enum class HostKey : std::uint8_t { fullscreen, screenshot, capture };
inline constexpr std::array host_key_names{"fullscreen", "screenshot", "capture"};

// One of the host's own keys: the key at `usage` with Shift and Alt held where the row asks for
// them (and whatever else is held). The first row that matches counts.
struct HostKeyRow {
    std::uint16_t usage;
    bool with_shift;
    bool with_alt;
    HostKey key;
};
inline constexpr HostKeyRow host_key_table[] = {
    {0x44, false, false, HostKey::fullscreen},  // F11
    {0x28, false, true, HostKey::fullscreen},   // Alt+Return
    {0x58, false, true, HostKey::fullscreen},   // Alt+keypad Enter
    {0x45, true, false, HostKey::capture},      // Shift+F12
    {0x45, false, false, HostKey::screenshot},  // F12
};

std::optional<HostKey> host_key(std::uint16_t usage, bool shift, bool alt);

struct KeyAction {
    enum class Kind { none, program, host } kind = Kind::none;
    HostKey host = HostKey::fullscreen;  // for a host key
    pc::Key key = pc::Key::escape;       // for a program key
    bool shift = false;
    bool shift_forced = false;  // the key PIXANE_KEYS gives is a shifted one (its repeats too)
};

// A key that went down. A key given again by PIXANE_KEYS is the program's before the host's own
// keys; keys with Ctrl, Alt or the system key are nobody's (the programs know none).
KeyAction key_action(const KeyEvent& event);

// The PC key this keyboard key is, whatever modifiers are held (for its release).
std::optional<pc::Key> program_key(const KeyEvent& event);

}  // namespace host_kit
