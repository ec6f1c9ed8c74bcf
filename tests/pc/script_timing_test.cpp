// The script commands a recorder relies on: `at` places the next command to the nanosecond,
// `key Shift+NAME` and `key NumLock`, `capture`; and how a scripted input meets the program.
#include <gtest/gtest.h>

#include <variant>

#include "host_headless/script.h"
#include "pc/timing.h"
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
    };
    for (const Case& c : cases) {
        auto r = parse_script(c.text);
        ASSERT_TRUE(std::holds_alternative<headless::ParseError>(r)) << c.text;
        EXPECT_EQ(std::get<headless::ParseError>(r).line, c.line) << c.text;
    }
}
