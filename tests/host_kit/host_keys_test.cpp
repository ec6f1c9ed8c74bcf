// What a key of the host's keyboard does: the program's key, one of the host's own, or nothing.
#include <gtest/gtest.h>

#include "host_kit/host_keys.h"

namespace {

using host_kit::HostKey;
using host_kit::KeyAction;
using Kind = host_kit::KeyAction::Kind;
using pc::Key;

// USB HID usages name a key by its place on the keyboard; what the layout prints there travels
// separately, in the event's printed field.
constexpr std::uint16_t usage_a = 0x04, usage_equals = 0x2E, usage_enter = 0x28, usage_f11 = 0x44, usage_f12 = 0x45,
                        usage_kp_enter = 0x58, usage_left_shift = 0xE1, usage_right_ctrl = 0xE4;

struct Case {
    const char* what;
    host_kit::KeyEvent event;
    KeyAction expected;
};

// A forced Shift comes from the remap's name, not from the keyboard: the row "= as +" holds no
// Shift, yet expects both shift and shift_forced to be true.
KeyAction program(Key key, bool shift = false, bool forced = false) {
    return {.kind = Kind::program, .key = key, .shift = shift, .shift_forced = forced};
}
KeyAction host(HostKey key, bool shift = false) { return {.kind = Kind::host, .host = key, .shift = shift}; }
// Leaves kind at its default, which has to stay the one for a key that does nothing.
KeyAction nothing(bool shift = false) { return {.shift = shift}; }
host_kit::KeyEvent key(std::uint16_t usage, char32_t printed = 0, host_kit::KeyMods mods = {},
                       std::optional<pc::NamedKey> remap = std::nullopt) {
    return {.usage = usage, .printed = printed, .mods = mods, .remap = remap};
}

TEST(HostKeys, EachKeyIsTheProgramsTheHostsOrNobodys) {
    // On the PC's keyboard + is Shift with the = key, so plus sets the flag; the keypad's + is a
    // key of its own and needs none.
    const pc::NamedKey kp_plus{Key::kp_plus, false}, plus{Key::equals, true};
    // Ctrl takes the A key from the program but leaves F11 as fullscreen, and Alt turns either
    // Enter into fullscreen. A remapped Right Ctrl arrives with ctrl set by its own press, so that
    // flag alone must not refuse it.
    const Case cases[] = {
        {"a", key(usage_a, U'a'), program(Key::a)},
        {"Shift+a", key(usage_a, U'a', {.shift = true}), program(Key::a, true)},
        {"Enter", key(usage_enter, U'\r'), program(Key::enter)},
        {"F11", key(usage_f11), host(HostKey::fullscreen)},
        {"Ctrl+F11", key(usage_f11, 0, {.ctrl = true}), host(HostKey::fullscreen)},
        {"Alt+Enter", key(usage_enter, U'\r', {.alt = true}), host(HostKey::fullscreen)},
        {"Alt+keypad Enter", key(usage_kp_enter, 0, {.alt = true}), host(HostKey::fullscreen)},
        {"F12", key(usage_f12), host(HostKey::screenshot)},
        {"Shift+F12", key(usage_f12, 0, {.shift = true}), host(HostKey::capture, true)},
        {"Ctrl+a", key(usage_a, U'a', {.ctrl = true}), nothing()},
        {"Shift alone", key(usage_left_shift, 0, {.shift = true}), nothing(true)},
        {"a key with no place", key(0, 0), nothing()},
        // PIXANE_KEYS: the key given comes first, before the host's own keys, with the Shift its
        // name asks for; with Ctrl or Alt held it is nobody's, unless it is that Ctrl itself.
        {"= as KP+", key(usage_equals, U'=', {}, kp_plus), program(Key::kp_plus)},
        {"= as +", key(usage_equals, U'=', {}, plus), program(Key::equals, true, true)},
        {"F12 as KP+", key(usage_f12, 0, {}, kp_plus), program(Key::kp_plus)},
        {"Ctrl+= as KP+", key(usage_equals, U'=', {.ctrl = true}, kp_plus), nothing()},
        {"Right Ctrl as KP+", key(usage_right_ctrl, 0, {.ctrl = true}, kp_plus), program(Key::kp_plus)},
    };
    for (const Case& c : cases) {
        const KeyAction a = host_kit::key_action(c.event);
        EXPECT_EQ(a.kind, c.expected.kind) << c.what;
        // Fields are compared only for the kind that uses them, so the shift given in a host or
        // nothing row is not checked.
        if (a.kind == Kind::host) {
            EXPECT_EQ(a.host, c.expected.host) << c.what;
        }
        if (a.kind == Kind::program) {
            EXPECT_EQ(a.key, c.expected.key) << c.what;
            EXPECT_EQ(a.shift, c.expected.shift) << c.what;
            EXPECT_EQ(a.shift_forced, c.expected.shift_forced) << c.what;
        }
    }
}

// A release must not depend on the modifiers: if Ctrl goes down after A, key_action would give
// nothing for A, and a release decided that way would leave the program's key down.
TEST(HostKeys, AKeyIsReleasedAsTheKeyItGaveWhateverIsHeldThen) {
    const pc::NamedKey kp_plus{Key::kp_plus, false};
    EXPECT_EQ(host_kit::program_key(key(usage_a, U'a', {.ctrl = true})), Key::a);
    EXPECT_EQ(host_kit::program_key(key(usage_equals, U'=', {.alt = true}, kp_plus)), Key::kp_plus);
    // Shift on its own has no program key, so there is none to release.
    EXPECT_EQ(host_kit::program_key(key(usage_left_shift)), std::nullopt);
}

}  // namespace
