#include "host_kit/keymap.h"

namespace host_kit {

namespace {

using pc::Key;

// The keys of a 102-key keyboard by USB HID keyboard usage (page 7): the US key at each place,
// and the name the browsers' KeyboardEvent.code gives the place (UI Events), for the page.
constexpr KeyPosition positions[] = {
    {0x04, Key::a, "KeyA"}, {0x05, Key::b, "KeyB"}, {0x06, Key::c, "KeyC"}, {0x07, Key::d, "KeyD"},
    {0x08, Key::e, "KeyE"}, {0x09, Key::f, "KeyF"}, {0x0A, Key::g, "KeyG"}, {0x0B, Key::h, "KeyH"},
    {0x0C, Key::i, "KeyI"}, {0x0D, Key::j, "KeyJ"}, {0x0E, Key::k, "KeyK"}, {0x0F, Key::l, "KeyL"},
    {0x10, Key::m, "KeyM"}, {0x11, Key::n, "KeyN"}, {0x12, Key::o, "KeyO"}, {0x13, Key::p, "KeyP"},
    {0x14, Key::q, "KeyQ"}, {0x15, Key::r, "KeyR"}, {0x16, Key::s, "KeyS"}, {0x17, Key::t, "KeyT"},
    {0x18, Key::u, "KeyU"}, {0x19, Key::v, "KeyV"}, {0x1A, Key::w, "KeyW"}, {0x1B, Key::x, "KeyX"},
    {0x1C, Key::y, "KeyY"}, {0x1D, Key::z, "KeyZ"},
    {0x1E, Key::d1, "Digit1"}, {0x1F, Key::d2, "Digit2"}, {0x20, Key::d3, "Digit3"}, {0x21, Key::d4, "Digit4"},
    {0x22, Key::d5, "Digit5"}, {0x23, Key::d6, "Digit6"}, {0x24, Key::d7, "Digit7"}, {0x25, Key::d8, "Digit8"},
    {0x26, Key::d9, "Digit9"}, {0x27, Key::d0, "Digit0"},
    {0x28, Key::enter, "Enter"},                 // Return
    {0x29, Key::escape, "Escape"},
    {0x2A, Key::backspace, "Backspace"},
    {0x2B, Key::tab, "Tab"},
    {0x2C, Key::space, "Space"},
    {0x2D, Key::minus, "Minus"},                 // - _
    {0x2E, Key::equals, "Equal"},                // = +
    {0x2F, Key::left_bracket, "BracketLeft"},    // [ {
    {0x30, Key::right_bracket, "BracketRight"},  // ] }
    {0x31, Key::backslash, "Backslash"},         // \ |
    // The ISO key beside Return: the same make code. The browsers call it Backslash too.
    {0x32, Key::backslash, ""},
    {0x33, Key::semicolon, "Semicolon"},         // ; :
    {0x34, Key::apostrophe, "Quote"},            // ' "
    {0x35, Key::grave, "Backquote"},             // ` ~
    {0x36, Key::comma, "Comma"},                 // , <
    {0x37, Key::period, "Period"},               // . >
    {0x38, Key::slash, "Slash"},                 // / ?
    {0x39, std::nullopt, "CapsLock"},
    {0x3A, Key::f1, "F1"}, {0x3B, Key::f2, "F2"}, {0x3C, Key::f3, "F3"}, {0x3D, Key::f4, "F4"},
    {0x3E, Key::f5, "F5"}, {0x3F, Key::f6, "F6"}, {0x40, Key::f7, "F7"}, {0x41, Key::f8, "F8"},
    {0x42, Key::f9, "F9"}, {0x43, Key::f10, "F10"}, {0x44, Key::f11, "F11"}, {0x45, Key::f12, "F12"},
    {0x46, std::nullopt, "PrintScreen"},
    {0x47, std::nullopt, "ScrollLock"},
    {0x48, std::nullopt, "Pause"},
    {0x49, Key::insert, "Insert"},
    {0x4A, Key::home, "Home"},
    {0x4B, Key::page_up, "PageUp"},
    {0x4C, Key::del, "Delete"},
    {0x4D, Key::end, "End"},
    {0x4E, Key::page_down, "PageDown"},
    {0x4F, Key::right, "ArrowRight"},
    {0x50, Key::left, "ArrowLeft"},
    {0x51, Key::down, "ArrowDown"},
    {0x52, Key::up, "ArrowUp"},
    {0x53, std::nullopt, "NumLock"},
    {0x54, Key::kp_divide, "NumpadDivide"},
    {0x55, Key::kp_multiply, "NumpadMultiply"},
    {0x56, Key::kp_minus, "NumpadSubtract"},
    {0x57, Key::kp_plus, "NumpadAdd"},
    {0x58, Key::kp_enter, "NumpadEnter"},
    {0x59, Key::kp1, "Numpad1"}, {0x5A, Key::kp2, "Numpad2"}, {0x5B, Key::kp3, "Numpad3"},
    {0x5C, Key::kp4, "Numpad4"}, {0x5D, Key::kp5, "Numpad5"}, {0x5E, Key::kp6, "Numpad6"},
    {0x5F, Key::kp7, "Numpad7"}, {0x60, Key::kp8, "Numpad8"}, {0x61, Key::kp9, "Numpad9"},
    {0x62, Key::kp0, "Numpad0"},
    {0x63, Key::kp_period, "NumpadDecimal"},
    {0x64, Key::backslash, "IntlBackslash"},     // the ISO key beside left Shift: \ | on a US 102-key layout
    // The modifiers: no word of their own, but each is a key that goes down (and ends a repeat).
    {0xE0, std::nullopt, "ControlLeft"}, {0xE1, std::nullopt, "ShiftLeft"},
    {0xE2, std::nullopt, "AltLeft"}, {0xE3, std::nullopt, "MetaLeft"},
    {0xE4, std::nullopt, "ControlRight"}, {0xE5, std::nullopt, "ShiftRight"},
    {0xE6, std::nullopt, "AltRight"}, {0xE7, std::nullopt, "MetaRight"},
};

constexpr bool is_letter(Key key) { return key >= Key::a && key <= Key::z; }

}  // namespace

std::span<const KeyPosition> key_positions() { return positions; }

std::optional<pc::Key> us_key_at(std::uint16_t usb_usage) {
    for (const KeyPosition& row : positions)
        if (row.usage == usb_usage) return row.key;
    return std::nullopt;
}

std::optional<pc::Key> translate_key(std::uint16_t usb_usage, char32_t printed) {
    if (printed >= U'a' && printed <= U'z') return static_cast<Key>(static_cast<int>(Key::a) + (printed - U'a'));
    const std::optional<Key> position = us_key_at(usb_usage);
    if (!position || !is_letter(*position)) return position;
    // A letter's place that holds a mark on this layout (AZERTY's comma where US has M) gives
    // the mark; one that holds a letter of another script keeps the US letter of the place.
    if (printed > U' ' && printed < 0x7F) {
        if (auto named = pc::key_from_char(static_cast<char>(printed))) return named->key;
    }
    return position;
}

}  // namespace host_kit
