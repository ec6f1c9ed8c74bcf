// The script commands a recorder relies on: `at` places the next command to the nanosecond,
// `key Shift+NAME` and `key NumLock`, `capture`; how a scripted input meets the program; how
// long a click holds its button.
#include <gtest/gtest.h>

#include <variant>

#include "dos.h"
#include "host_headless/script.h"
#include "pc/timing.h"
#include "support/machine_fixture.h"
#include "support/run.h"

using headless::Op;
using headless::parse_script;

TEST(ScriptAt, PlacesCommandsToTheNanosecond) {
    auto r = parse_script("at 12.000345\nkey a\nat 12.000345\nkey b\nkey c\nat 20\nmouse 1 2\nat 20.5\n");
    ASSERT_TRUE(std::holds_alternative<headless::Script>(r));
    const auto& s = std::get<headless::Script>(r);
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].time_ns, 12'000'345u);
    EXPECT_EQ(s.commands[1].time_ns, 12'000'345u);  // the same moment again
    EXPECT_EQ(s.commands[2].time_ns, 13'000'345u);  // 1 ms after the command above it
    EXPECT_EQ(s.commands[3].time_ns, 20'000'000u);
    EXPECT_EQ(s.end_ns, 20'500'000u);  // a trailing `at` keeps the run going, as a wait does

    // After a `type` line, the moment of its last character is the earliest.
    auto typed = parse_script("type abc\nat 2\nkey d\n");
    ASSERT_TRUE(std::holds_alternative<headless::Script>(typed));
    EXPECT_EQ(std::get<headless::Script>(typed).commands.back().time_ns, 2'000'000u);
}

TEST(ScriptAt, KeysAndCapturesARecordingWrites) {
    auto r = parse_script("key Shift+F1\nkey Shift+Tab\nkey NumLock\nkey Shift+KP7\ncapture film.gif\ncapture stop\ncapture b.webp\n");
    ASSERT_TRUE(std::holds_alternative<headless::Script>(r));
    const auto& s = std::get<headless::Script>(r);
    ASSERT_EQ(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0].key, pc::Key::f1);
    EXPECT_TRUE(s.commands[0].shift);
    EXPECT_EQ(s.commands[1].key, pc::Key::tab);
    EXPECT_TRUE(s.commands[1].shift);
    EXPECT_EQ(s.commands[2].op, Op::num_lock);
    EXPECT_EQ(s.commands[3].key, pc::Key::kp7);
    EXPECT_EQ(s.commands[4].op, Op::capture);
    EXPECT_EQ(s.commands[4].path, "film.gif");
    EXPECT_EQ(s.commands[5].op, Op::capture_stop);
    EXPECT_EQ(s.commands[6].path, "b.webp");
}

TEST(ScriptAt, MalformedLinesAreRejected) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"at\n", 1},
        {"at soon\n", 1},
        {"at 1.2345678\n", 1},         // finer than a nanosecond
        {"at 1.\n", 1},
        {"at -3\n", 1},
        {"at 5\nkey a\nat 4.9\n", 3},   // before the command above it
        {"type abc\nat 1.5\n", 2},      // before the last character typed above it
        {"at 2592000001\n", 1},        // past 30 days
        {"key Shift+\n", 1},
        {"key Shift+a\n", 1},          // a character carries its own Shift
        {"key Shift+Nothing\n", 1},
        {"capture\n", 1},
        {"capture film.avi\n", 1},
        {"click 1 2\nat 30\n", 2},     // before the click's button is up
    };
    for (const Case& c : cases) {
        auto r = parse_script(c.text);
        ASSERT_TRUE(std::holds_alternative<headless::ParseError>(r)) << c.text;
        EXPECT_EQ(std::get<headless::ParseError>(r).line, c.line) << c.text;
    }
}

// A click moves the mouse and presses; the mouse poll that reads the press is one, the next finds
// the button up: one pass of a program's loop sees it down, however long the pass takes. The
// script moves on by the longest a click may hold.
class ScriptedClick : public testing_support::MachineTest {
protected:
    static int polled_buttons() {
        dos::REGS r;
        r.ax = 3;
        dos::int86(0x33, r, r);
        return r.bx;
    }
};

TEST_F(ScriptedClick, HoldsFromThePollThatReadsThePressToTheNext) {
    boot("wait 10\nclick 100 50 right\nkey a\n");
    dos::delay(30);  // a pass that waits past the click's time
    EXPECT_EQ(polled_buttons(), 2);
    EXPECT_EQ(m().mouse().x, 200);
    EXPECT_EQ(m().mouse().y, 50);
    dos::delay(25);  // the rest of that pass
    EXPECT_EQ(polled_buttons(), 0);
    EXPECT_EQ(dos::bioskey(0), 0x1E61);
    EXPECT_EQ(now(), 10'000'000 + headless::click_hold_ns + 1'000'000) << "the command after a click";
}

TEST_F(ScriptedClick, LetsGoAtTheEndOfItsHoldWhenNoPollReadsIt) {
    boot("click 100 50\nwait 100\n");
    dos::delay(headless::click_hold_ns / 1'000'000 - 1);
    EXPECT_EQ(m().mouse().buttons, 1);
    dos::delay(2);
    EXPECT_EQ(m().mouse().buttons, 0);
}
