#include <gtest/gtest.h>

#include <optional>

#include "host_kit/keymap.h"
#include "pc/keys.h"

using pc::Key;

namespace {

// USB HID usages of some keys, by their place on a US keyboard.
constexpr std::uint16_t usage_a = 0x04, usage_m = 0x10, usage_q = 0x14, usage_w = 0x1A, usage_y = 0x1C,
                        usage_z = 0x1D, usage_1 = 0x1E, usage_minus = 0x2D, usage_equals = 0x2E,
                        usage_semicolon = 0x33, usage_comma = 0x36, usage_f1 = 0x3A, usage_f8 = 0x41,
                        usage_page_up = 0x4B, usage_up = 0x52, usage_kp_minus = 0x56, usage_kp_plus = 0x57,
                        usage_kp_enter = 0x58, usage_escape = 0x29, usage_left_shift = 0xE1, usage_caps_lock = 0x39;

struct Case {
    const char* layout;
    std::uint16_t usage;
    char32_t printed;  // what the layout prints on the key, 0 for none
    std::optional<Key> expected;
};

// The editor's INT 16h view of a key: its word from function 00h, without Shift.
std::uint16_t word_of(Key key) {
    return pc::function00_word(*pc::stored_word(key, {})).value_or(0);
}

}  // namespace

TEST(KeyTranslation, LettersFollowTheLayoutOtherKeysThePosition) {
    const Case cases[] = {
        {"US", usage_a, U'a', Key::a},
        {"US", usage_q, U'q', Key::q},
        {"US", usage_1, U'1', Key::d1},
        {"US", usage_minus, U'-', Key::minus},
        {"US", usage_equals, U'=', Key::equals},
        {"US", usage_kp_plus, 0, Key::kp_plus},     // not the main keyboard's = +
        {"US", usage_kp_minus, 0, Key::kp_minus},   // not the main keyboard's -
        {"US", usage_kp_enter, 0, Key::kp_enter},
        {"US", usage_f1, 0, Key::f1},
        {"US", usage_f8, 0, Key::f8},
        {"US", usage_page_up, 0, Key::page_up},
        {"US", usage_up, 0, Key::up},
        {"US", usage_escape, 0x1B, Key::escape},
        {"US", usage_left_shift, 0, std::nullopt},
        {"US", usage_caps_lock, 0, std::nullopt},
        // AZERTY: A and Q, Z and W change places, M sits where US has ;
        {"AZERTY", usage_q, U'a', Key::a},
        {"AZERTY", usage_a, U'q', Key::q},
        {"AZERTY", usage_w, U'z', Key::z},
        {"AZERTY", usage_z, U'w', Key::w},
        {"AZERTY", usage_semicolon, U'm', Key::m},
        {"AZERTY", usage_m, U',', Key::comma},      // a letter's place holding a mark
        {"AZERTY", usage_comma, U';', Key::comma},  // the others stay by place
        {"AZERTY", usage_1, U'&', Key::d1},
        {"AZERTY", usage_minus, U')', Key::minus},
        // QWERTZ: Y and Z change places
        {"QWERTZ", usage_y, U'z', Key::z},
        {"QWERTZ", usage_z, U'y', Key::y},
        // A layout of another script keeps the US letters in their places
        {"Russian", usage_a, U'\u0444', Key::a},
        {"Russian", usage_q, U'\u0439', Key::q},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host_kit::translate_key(c.usage, c.printed), c.expected)
            << c.layout << " usage " << std::hex << c.usage << " printing " << static_cast<std::uint32_t>(c.printed);
    }
}

TEST(KeyTranslation, TheKeyMarkedWithACommandLetterGivesThatCommandsWord) {
    // The editor matches scan code and character: a, e, u, g on AZERTY and z on QWERTZ.
    struct Word {
        std::uint16_t usage;
        char32_t printed;
        std::uint16_t word;
    };
    const Word words[] = {
        {usage_q, U'a', 0x1E61},  // a: animate
        {0x08, U'e', 0x1265},     // e: erase
        {0x18, U'u', 0x1675},     // u: undo
        {usage_semicolon, U'm', 0x326D},
        {usage_y, U'z', 0x2C7A},
        {usage_kp_plus, 0, 0x4E2B},
        {usage_kp_minus, 0, 0x4A2D},
    };
    for (const Word& w : words) {
        const auto key = host_kit::translate_key(w.usage, w.printed);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(word_of(*key), w.word) << "usage " << std::hex << w.usage;
    }
}
