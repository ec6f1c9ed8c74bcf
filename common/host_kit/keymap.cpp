#include "host_kit/keymap.h"

namespace host_kit {

namespace {

using pc::Key;

struct UsageRow {
    std::uint16_t usage;
    Key key;
};

// USB HID keyboard usages (page 7) of a 102-key keyboard, as a US layout labels them.
constexpr UsageRow usage_table[] = {
    {0x04, Key::a}, {0x05, Key::b}, {0x06, Key::c}, {0x07, Key::d}, {0x08, Key::e},
    {0x09, Key::f}, {0x0A, Key::g}, {0x0B, Key::h}, {0x0C, Key::i}, {0x0D, Key::j},
    {0x0E, Key::k}, {0x0F, Key::l}, {0x10, Key::m}, {0x11, Key::n}, {0x12, Key::o},
    {0x13, Key::p}, {0x14, Key::q}, {0x15, Key::r}, {0x16, Key::s}, {0x17, Key::t},
    {0x18, Key::u}, {0x19, Key::v}, {0x1A, Key::w}, {0x1B, Key::x}, {0x1C, Key::y},
    {0x1D, Key::z},
    {0x1E, Key::d1}, {0x1F, Key::d2}, {0x20, Key::d3}, {0x21, Key::d4}, {0x22, Key::d5},
    {0x23, Key::d6}, {0x24, Key::d7}, {0x25, Key::d8}, {0x26, Key::d9}, {0x27, Key::d0},
    {0x28, Key::enter},          // Return
    {0x29, Key::escape},         // Escape
    {0x2A, Key::backspace},      // Backspace
    {0x2B, Key::tab},            // Tab
    {0x2C, Key::space},          // Space
    {0x2D, Key::minus},          // - _
    {0x2E, Key::equals},         // = +
    {0x2F, Key::left_bracket},   // [ {
    {0x30, Key::right_bracket},  // ] }
    {0x31, Key::backslash},      // \ |
    {0x32, Key::backslash},      // the ISO key beside Return: the same make code
    {0x33, Key::semicolon},      // ; :
    {0x34, Key::apostrophe},     // ' "
    {0x35, Key::grave},          // ` ~
    {0x36, Key::comma},          // , <
    {0x37, Key::period},         // . >
    {0x38, Key::slash},          // / ?
    {0x3A, Key::f1}, {0x3B, Key::f2}, {0x3C, Key::f3}, {0x3D, Key::f4}, {0x3E, Key::f5},
    {0x3F, Key::f6}, {0x40, Key::f7}, {0x41, Key::f8}, {0x42, Key::f9}, {0x43, Key::f10},
    {0x44, Key::f11}, {0x45, Key::f12},
    {0x49, Key::insert},       // Insert
    {0x4A, Key::home},         // Home
    {0x4B, Key::page_up},      // Page Up
    {0x4C, Key::del},          // Delete
    {0x4D, Key::end},          // End
    {0x4E, Key::page_down},    // Page Down
    {0x4F, Key::right},        // Right
    {0x50, Key::left},         // Left
    {0x51, Key::down},         // Down
    {0x52, Key::up},           // Up
    {0x54, Key::kp_divide},    // keypad /
    {0x55, Key::kp_multiply},  // keypad *
    {0x56, Key::kp_minus},     // keypad -
    {0x57, Key::kp_plus},      // keypad +
    {0x58, Key::kp_enter},     // keypad Enter
    {0x59, Key::kp1}, {0x5A, Key::kp2}, {0x5B, Key::kp3}, {0x5C, Key::kp4}, {0x5D, Key::kp5},
    {0x5E, Key::kp6}, {0x5F, Key::kp7}, {0x60, Key::kp8}, {0x61, Key::kp9}, {0x62, Key::kp0},
    {0x63, Key::kp_period},    // keypad .
    {0x64, Key::backslash},    // the ISO key beside left Shift: \ | on a US 102-key layout
};

constexpr bool is_letter(Key key) { return key >= Key::a && key <= Key::z; }

}  // namespace

std::optional<pc::Key> us_key_at(std::uint16_t usb_usage) {
    for (const UsageRow& row : usage_table)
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
