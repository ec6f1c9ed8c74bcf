#pragma once
// Key identities and the BIOS key words they give on a US keyboard. Both hosts and the scripts
// name keys this way; the table that turns them into words lives here, free of any host.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

enum class Key : std::uint8_t {
    // letters, by the character printed on the key
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    // top row digits
    d1, d2, d3, d4, d5, d6, d7, d8, d9, d0,
    minus, equals, left_bracket, right_bracket, semicolon, apostrophe, grave, backslash,
    comma, period, slash,
    space, enter, escape, backspace, tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    // the grey cursor block
    up, down, left, right, home, end, page_up, page_down, insert, del,
    // the keypad
    kp0, kp1, kp2, kp3, kp4, kp5, kp6, kp7, kp8, kp9, kp_period,
    kp_plus, kp_minus, kp_multiply, kp_divide, kp_enter,
};

struct KeyState {
    bool shift = false;
    bool caps_lock = false;
    bool num_lock = true;  // the BIOS switches NumLock on at boot
};

// The word the keyboard interrupt stores in the BIOS buffer for this key (grey keys keep their
// E0h marker in the low byte, F11 and F12 their 85h/86h scan codes), or nothing for a key that
// stores no word in this state (keypad 5 without NumLock).
std::optional<std::uint16_t> stored_word(Key key, KeyState state);

// What INT 16h function 00h/01h makes of a stored word: E0h markers become 00h, keypad Enter
// and keypad / read as their main-keyboard twins, and F11/F12 are thrown away (nothing).
std::optional<std::uint16_t> function00_word(std::uint16_t stored);

// Names as the scripts spell them ("Esc", "F1", "KP+", "PgUp", or one printable character, with
// the Shift it needs). Nothing when the name is unknown.
struct NamedKey {
    Key key;
    bool shift;
};
std::optional<NamedKey> key_from_name(std::string_view name);
// The name the scripts give the key (the character for a key that prints one without Shift).
std::string key_name(Key key);
std::optional<NamedKey> key_from_char(char c);

// The other way round, for scripts written by a recorder: the printable character this key types
// with or without Shift, or the key's name; `named_with_shift` tells that the name alone does not
// carry the Shift (a script writes it "Shift+F1").
struct ScriptName {
    std::string name;
    bool named_with_shift = false;
};
ScriptName script_name(Key key, bool shift);

}  // namespace pc
