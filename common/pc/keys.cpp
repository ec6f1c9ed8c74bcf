/*
 * Turns keys into BIOS key words and script names, and names back into keys, all from one table. A
 * key press goes through stored_word() before it enters the keyboard buffer, and function00_word()
 * translates the word when it is read out. The name functions use the low byte of the same words
 * as the character of a key without a name of its own. Nothing here keeps state, but the order of
 * the rows counts, since each search takes the first match.
 */
#include "pc/keys.h"

#include <array>
#include <string>

namespace pc {
namespace {

// Rows with `none` follow Shift alone; Caps Lock acts only on `letter` rows and NumLock only on
// `keypad` rows.
enum class Caps : std::uint8_t { none, letter, keypad };

// A word has the scan code in its high byte and the character in its low byte: 1E61h is scan code
// 1Eh with 'a'. A word of 0 means that nothing is stored.
struct KeyRow {
    Key key;
    std::uint16_t plain;    // word stored without Shift (or, for keypad keys, with NumLock off)
    std::uint16_t shifted;  // word stored with Shift (keypad: NumLock on, digits)
    Caps caps;              // what Caps Lock or NumLock inverts
    const char* name;       // script name; letters and printable keys go by their character
};

// One row a key; words as the keyboard interrupt stores them (INT 16h function 10h view).
constexpr KeyRow key_table[] = {
    {Key::a, 0x1E61, 0x1E41, Caps::letter, nullptr},
    {Key::b, 0x3062, 0x3042, Caps::letter, nullptr},
    {Key::c, 0x2E63, 0x2E43, Caps::letter, nullptr},
    {Key::d, 0x2064, 0x2044, Caps::letter, nullptr},
    {Key::e, 0x1265, 0x1245, Caps::letter, nullptr},
    {Key::f, 0x2166, 0x2146, Caps::letter, nullptr},
    {Key::g, 0x2267, 0x2247, Caps::letter, nullptr},
    {Key::h, 0x2368, 0x2348, Caps::letter, nullptr},
    {Key::i, 0x1769, 0x1749, Caps::letter, nullptr},
    {Key::j, 0x246A, 0x244A, Caps::letter, nullptr},
    {Key::k, 0x256B, 0x254B, Caps::letter, nullptr},
    {Key::l, 0x266C, 0x264C, Caps::letter, nullptr},
    {Key::m, 0x326D, 0x324D, Caps::letter, nullptr},
    {Key::n, 0x316E, 0x314E, Caps::letter, nullptr},
    {Key::o, 0x186F, 0x184F, Caps::letter, nullptr},
    {Key::p, 0x1970, 0x1950, Caps::letter, nullptr},
    {Key::q, 0x1071, 0x1051, Caps::letter, nullptr},
    {Key::r, 0x1372, 0x1352, Caps::letter, nullptr},
    {Key::s, 0x1F73, 0x1F53, Caps::letter, nullptr},
    {Key::t, 0x1474, 0x1454, Caps::letter, nullptr},
    {Key::u, 0x1675, 0x1655, Caps::letter, nullptr},
    {Key::v, 0x2F76, 0x2F56, Caps::letter, nullptr},
    {Key::w, 0x1177, 0x1157, Caps::letter, nullptr},
    {Key::x, 0x2D78, 0x2D58, Caps::letter, nullptr},
    {Key::y, 0x1579, 0x1559, Caps::letter, nullptr},
    {Key::z, 0x2C7A, 0x2C5A, Caps::letter, nullptr},
    {Key::d1, 0x0231, 0x0221, Caps::none, nullptr},  // 1 !
    {Key::d2, 0x0332, 0x0340, Caps::none, nullptr},  // 2 @
    {Key::d3, 0x0433, 0x0423, Caps::none, nullptr},  // 3 #
    {Key::d4, 0x0534, 0x0524, Caps::none, nullptr},  // 4 $
    {Key::d5, 0x0635, 0x0625, Caps::none, nullptr},  // 5 %
    {Key::d6, 0x0736, 0x075E, Caps::none, nullptr},  // 6 ^
    {Key::d7, 0x0837, 0x0826, Caps::none, nullptr},  // 7 &
    {Key::d8, 0x0938, 0x092A, Caps::none, nullptr},  // 8 *
    {Key::d9, 0x0A39, 0x0A28, Caps::none, nullptr},  // 9 (
    {Key::d0, 0x0B30, 0x0B29, Caps::none, nullptr},  // 0 )
    {Key::minus, 0x0C2D, 0x0C5F, Caps::none, nullptr},          // - _
    {Key::equals, 0x0D3D, 0x0D2B, Caps::none, nullptr},         // = +
    {Key::left_bracket, 0x1A5B, 0x1A7B, Caps::none, nullptr},   // [ {
    {Key::right_bracket, 0x1B5D, 0x1B7D, Caps::none, nullptr},  // ] }
    {Key::semicolon, 0x273B, 0x273A, Caps::none, nullptr},      // ; :
    {Key::apostrophe, 0x2827, 0x2822, Caps::none, nullptr},     // ' "
    {Key::grave, 0x2960, 0x297E, Caps::none, nullptr},          // ` ~
    {Key::backslash, 0x2B5C, 0x2B7C, Caps::none, nullptr},      // \ |
    {Key::comma, 0x332C, 0x333C, Caps::none, nullptr},          // , <
    {Key::period, 0x342E, 0x343E, Caps::none, nullptr},         // . >
    {Key::slash, 0x352F, 0x353F, Caps::none, nullptr},          // / ?
    {Key::space, 0x3920, 0x3920, Caps::none, "Space"},
    {Key::enter, 0x1C0D, 0x1C0D, Caps::none, "Enter"},
    {Key::escape, 0x011B, 0x011B, Caps::none, "Esc"},
    {Key::backspace, 0x0E08, 0x0E08, Caps::none, "Backspace"},
    {Key::tab, 0x0F09, 0x0F00, Caps::none, "Tab"},
    {Key::f1, 0x3B00, 0x5400, Caps::none, "F1"},
    {Key::f2, 0x3C00, 0x5500, Caps::none, "F2"},
    {Key::f3, 0x3D00, 0x5600, Caps::none, "F3"},
    {Key::f4, 0x3E00, 0x5700, Caps::none, "F4"},
    {Key::f5, 0x3F00, 0x5800, Caps::none, "F5"},
    {Key::f6, 0x4000, 0x5900, Caps::none, "F6"},
    {Key::f7, 0x4100, 0x5A00, Caps::none, "F7"},
    {Key::f8, 0x4200, 0x5B00, Caps::none, "F8"},
    {Key::f9, 0x4300, 0x5C00, Caps::none, "F9"},
    {Key::f10, 0x4400, 0x5D00, Caps::none, "F10"},
    {Key::f11, 0x8500, 0x8700, Caps::none, "F11"},
    {Key::f12, 0x8600, 0x8800, Caps::none, "F12"},
    {Key::up, 0x48E0, 0x48E0, Caps::none, "Up"},
    {Key::down, 0x50E0, 0x50E0, Caps::none, "Down"},
    {Key::left, 0x4BE0, 0x4BE0, Caps::none, "Left"},
    {Key::right, 0x4DE0, 0x4DE0, Caps::none, "Right"},
    {Key::home, 0x47E0, 0x47E0, Caps::none, "Home"},
    {Key::end, 0x4FE0, 0x4FE0, Caps::none, "End"},
    {Key::page_up, 0x49E0, 0x49E0, Caps::none, "PgUp"},
    {Key::page_down, 0x51E0, 0x51E0, Caps::none, "PgDn"},
    {Key::insert, 0x52E0, 0x52E0, Caps::none, "Ins"},
    {Key::del, 0x53E0, 0x53E0, Caps::none, "Del"},
    {Key::kp0, 0x5200, 0x5230, Caps::keypad, "KP0"},
    {Key::kp1, 0x4F00, 0x4F31, Caps::keypad, "KP1"},
    {Key::kp2, 0x5000, 0x5032, Caps::keypad, "KP2"},
    {Key::kp3, 0x5100, 0x5133, Caps::keypad, "KP3"},
    {Key::kp4, 0x4B00, 0x4B34, Caps::keypad, "KP4"},
    {Key::kp5, 0x0000, 0x4C35, Caps::keypad, "KP5"},  // nothing stored without NumLock
    {Key::kp6, 0x4D00, 0x4D36, Caps::keypad, "KP6"},
    {Key::kp7, 0x4700, 0x4737, Caps::keypad, "KP7"},
    {Key::kp8, 0x4800, 0x4838, Caps::keypad, "KP8"},
    {Key::kp9, 0x4900, 0x4939, Caps::keypad, "KP9"},
    {Key::kp_period, 0x5300, 0x532E, Caps::keypad, "KP."},
    {Key::kp_plus, 0x4E2B, 0x4E2B, Caps::none, "KP+"},
    {Key::kp_minus, 0x4A2D, 0x4A2D, Caps::none, "KP-"},
    {Key::kp_multiply, 0x372A, 0x372A, Caps::none, "KP*"},
    {Key::kp_divide, 0xE02F, 0xE02F, Caps::none, "KP/"},
    {Key::kp_enter, 0xE00D, 0xE00D, Caps::none, "KPEnter"},
    {Key::escape, 0x011B, 0x011B, Caps::none, "Escape"},
    {Key::page_up, 0x49E0, 0x49E0, Caps::none, "PageUp"},
    {Key::page_down, 0x51E0, 0x51E0, Caps::none, "PageDown"},
};

// Takes the first row of the key, so the spare spellings at the table's end ("Escape", "PageUp",
// "PageDown") are understood on input but never given out as names.
const KeyRow& row_of(Key key) {
    for (const KeyRow& row : key_table)
        if (row.key == key) return row;
    return key_table[0];  // every Key has a row
}

}  // namespace

// Picks one of the row's two words from Shift and the lock that acts on the row.
std::optional<std::uint16_t> stored_word(Key key, KeyState state) {
    const KeyRow& row = row_of(key);
    bool shifted = state.shift;
    // Caps Lock and Shift cancel out: A with both stores 1E61h, a small 'a'.
    if (row.caps == Caps::letter && state.caps_lock) shifted = !shifted;
    // Shift turns NumLock's effect round: keypad 7 stores 4737h ('7') with NumLock alone, but
    // 4700h (Home) with Shift as well.
    if (row.caps == Caps::keypad) shifted = state.num_lock != state.shift;
    std::uint16_t word = shifted ? row.shifted : row.plain;
    if (word == 0) return std::nullopt;
    return word;
}

// The tests run in order: the scan code E0h is also above 84h, so the two keypad keys must be
// dealt with before the limit throws them away.
std::optional<std::uint16_t> function00_word(std::uint16_t stored) {
    const int scan = stored >> 8;
    const int ascii = stored & 0xFF;
    if (scan == 0xE0) {  // keypad Enter and keypad /
        // Only the scan code changes: E00Dh becomes 1C0Dh, and E02Fh becomes 352Fh.
        return static_cast<std::uint16_t>((ascii == 0x0D ? 0x1C00 : 0x3500) | ascii);
    }
    if (scan > 0x84) return std::nullopt;  // F11, F12: unknown to the old service
    // A grey key loses its marker, so Up goes from 48E0h to 4800h, the same as keypad 8 without
    // NumLock. With scan code 0, E0h is a character in its own right and stays.
    if (ascii == 0xE0 && scan != 0) return static_cast<std::uint16_t>(scan << 8);
    return stored;
}

// Finds the key that types the character and whether it needs Shift, taking Caps Lock as off: 'a'
// is the A key alone, 'A' the same key with Shift.
std::optional<NamedKey> key_from_char(char c) {
    for (const KeyRow& row : key_table) {
        // Named keys are passed over, so '+' means Shift with the equals key and not the keypad's
        // plus, and a control character such as '\r' finds nothing. Space has a name but can be
        // given as a character too.
        if (row.name != nullptr && row.key != Key::space) continue;
        if ((row.plain & 0xFF) == static_cast<unsigned char>(c)) return NamedKey{row.key, false};
        if ((row.shifted & 0xFF) == static_cast<unsigned char>(c)) return NamedKey{row.key, true};
    }
    return std::nullopt;
}

// The character is the one typed without Shift, so the A key is "a" and the 1 key "1".
std::string key_name(Key key) {
    const KeyRow& row = row_of(key);
    return row.name != nullptr ? row.name : std::string(1, static_cast<char>(row.plain & 0xFF));
}

// Names must match exactly, capitals included. Only a single character can bring a Shift with it;
// an empty or unknown name gives nothing.
std::optional<NamedKey> key_from_name(std::string_view name) {
    for (const KeyRow& row : key_table)
        if (row.name != nullptr && name == row.name) return NamedKey{row.key, false};
    if (name.size() == 1) return key_from_char(name[0]);
    return std::nullopt;
}

// The result leads back to the same key through key_from_name(), with Shift either in the
// character or in the flag.
ScriptName script_name(Key key, bool shift) {
    const KeyRow& row = row_of(key);
    // The flag is set only where Shift changes the word: F1 with Shift gives "F1" and true, while
    // Enter stores 1C0Dh either way and gives false.
    if (row.name != nullptr) return {row.name, shift && row.plain != row.shifted};
    // Shift with the 1 key gives "!", from which key_from_char() finds both the key and the Shift,
    // so the flag stays false.
    return {std::string(1, static_cast<char>((shift ? row.shifted : row.plain) & 0xFF)), false};
}

}  // namespace pc
