// PIXANE_KEYS in the browser: the page's names of keys, the list read by the window's code.
#include <gtest/gtest.h>

#include "host_kit/keymap.h"
#include "host_kit/page_keys.h"

using host_kit::PageKey;
using pc::Key;

TEST(PageKeys, AKeyIsTheCharacterItPrintsOrItsPlaceByTheBrowsersName) {
    const struct {
        const char* name;
        std::optional<PageKey> key;
    } cases[] = {
        {"=", PageKey{.printed = U'='}},
        {",", PageKey{.printed = U','}},
        {"a", PageKey{.printed = U'a'}},
        {"A", PageKey{.printed = U'a'}},          // the page tells letters by the small one
        {"\xC3\xA9", PageKey{.printed = U'\u00E9'}},  // é, a key of a French layout
        {"NumpadAdd", PageKey{.usage = 0x57}},
        {"F9", PageKey{.usage = 0x42}},
        {"ControlRight", PageKey{.usage = 0xE4}},
        {"Equal", PageKey{.usage = 0x2E}},
        {"Keypad +", std::nullopt},  // SDL's name, not the page's
        {"numpadadd", std::nullopt},
        {"\xC3", std::nullopt},  // half a character
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(host_kit::page_key_named(c.name), c.key) << c.name;
}

TEST(PageKeys, TheListIsReadAsTheWindowReadsIt) {
    host_kit::PageRemaps remaps;
    std::string error;
    ASSERT_TRUE(host_kit::page_remaps_from_list("=:KP+, -:KP-, F9:Esc, q:A", remaps, error)) << error;
    ASSERT_EQ(remaps.size(), 4u);
    const struct {
        std::uint16_t usage;
        char32_t printed;
        std::optional<Key> key;
        bool shift;
    } presses[] = {
        {0x2E, U'=', Key::kp_plus, false},
        {0x38, U'=', Key::kp_plus, false},  // '=' wherever the layout puts it
        {0x2D, U'-', Key::kp_minus, false},
        {0x42, 0, Key::escape, false},
        {0x14, U'q', Key::a, true},
        {0x2E, U'+', std::nullopt, false},  // the place of '=' printing something else
        {0x57, U'+', std::nullopt, false},
        {0, 0, std::nullopt, false},        // a key the page cannot place
    };
    for (const auto& p : presses) {
        const auto got = host_kit::page_remap(remaps, p.usage, p.printed);
        ASSERT_EQ(got.has_value(), p.key.has_value()) << p.usage;
        if (got) {
            EXPECT_EQ(got->key, *p.key) << p.usage;
            EXPECT_EQ(got->shift, p.shift) << p.usage;
        }
    }

    const struct {
        const char* list;
        const char* error;
    } bad[] = {
        {"=KP+", "PIXANE_KEYS: \"=KP+\": not a HOST:PC pair"},
        {"=:KP+,Keypad +:KP-", "PIXANE_KEYS: \"Keypad +:KP-\": no key \"Keypad +\" on this keyboard"},
        {"=:KP+,A:Esc,a:F1", "PIXANE_KEYS: \"a:F1\": \"a\" is given twice"},
        {"F9:Keypad", "PIXANE_KEYS: \"F9:Keypad\": no PC key \"Keypad\""},
    };
    for (const auto& b : bad) {
        remaps.assign(1, {});
        EXPECT_FALSE(host_kit::page_remaps_from_list(b.list, remaps, error)) << b.list;
        EXPECT_EQ(error, b.error);
        EXPECT_TRUE(remaps.empty()) << "a bad list gives no pairs";
    }
}
