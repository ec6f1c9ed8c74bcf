#include <gtest/gtest.h>

#include <variant>

#include "host_headless/script.h"
#include "pc/timing.h"
#include "support/editor_steps.h"
#include "support/run.h"
#include "support/script.h"

using headless::Op;
using headless::parse_script;

namespace {

headless::Script parsed(const std::string& text) {
    auto r = parse_script(text);
    EXPECT_TRUE(std::holds_alternative<headless::Script>(r)) << text;
    return std::holds_alternative<headless::Script>(r) ? std::get<headless::Script>(r) : headless::Script{};
}

}  // namespace

TEST(Script, MalformedLinesAreRejectedWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"jump 3\n", 1},
        {"key a\n\n# note\nkey NoSuchKey\n", 4},
        {"mouse 320 10\n", 1},
        {"mouse 10\n", 1},
        {"mouse 10 200\n", 1},
        {"press thumb\n", 1},
        {"wait soon\n", 1},
        {"frames 0\n", 1},
        {"dump\n", 1},
        {"key a\nhost nomouse\n", 2},
        {"host heap lots\n", 1},
        {"wait 10000000000000\nkey a\n", 1},            // past what the clock can hold
        {"wait 2000000000\nwait 800000000\n", 2},
        {"frames 99999999999999\n", 1},
        {"click 10\n", 1},
        {"click 320 5\n", 1},
        {"click 10 10 middle\n", 1},   // a click is of the left or the right button
        {"click 10 10 left twice\n", 1},
    };
    for (const Case& c : cases) {
        auto r = parse_script(c.text);
        ASSERT_TRUE(std::holds_alternative<headless::ParseError>(r)) << c.text;
        EXPECT_EQ(std::get<headless::ParseError>(r).line, c.line) << c.text;
    }
}

TEST(Script, CommandsGetTheirTimesOnTheVirtualClock) {
    auto s = parsed("host heap 1000\nkey a   # first\nwait 10\nmouse 319.5 7\nframes 2\ntype A b\n");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.heap_bytes, 1000u);
    EXPECT_EQ(s.commands[0].time_ns, 0u);
    EXPECT_EQ(s.commands[1].time_ns, 11'000'000u);
    EXPECT_EQ(s.commands[1].x, 639);
    EXPECT_EQ(s.commands[1].y, 7);
    // 12 ms falls in frame 0; the second retrace after it starts frame 2.
    // A type line is one command; its characters follow one another a millisecond apart.
    EXPECT_EQ(s.commands[2].op, Op::type);
    EXPECT_EQ(s.commands[2].text, "A b");
    EXPECT_EQ(s.commands[2].time_ns, pc::frame_start_ns(2));
    EXPECT_EQ(headless::due_ns(s.commands[2], 2), pc::frame_start_ns(2) + 2'000'000u);
    EXPECT_EQ(s.end_ns, pc::frame_start_ns(2) + 2'000'000u);
}

// Through a real program: an unknown command stops the run before the program starts.
TEST(Script, BadScriptEndsTheRunWithStatusTwo) {
    auto run = testing_support::run_script("num", "key a\nfly away\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(":2:"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "the program did not start";
}

TEST(Script, ARunEndsASecondAfterTheLastCommand) {
    auto run = testing_support::run_script("num", "wait 5\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("script ended"), std::string::npos);
}

// A first script once held its clicks for 28 ms and missed every colour pick: the editor's loop
// reads the mouse once a pass, and a pass with no button down lasts up to two frames (28.5 ms).
// `click` holds its button for that pass and no more: the colour is picked, each cell is painted
// on its own (no stroke between them), and the colour's mark, XORed on at each pass the button
// is down, is up.
TEST(Script, AClickIsSeenByOnePassOfTheEditorsLoop) {
    namespace screen = testing_support::editor_screen;
    constexpr int colour = 40;
    const auto at = [](int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
    const auto run = testing_support::run_script(
        "pixane", "key Space\nwait 300\ndump before\n" + at(screen::swatch_x(colour), screen::swatch_y(colour)) +
                      at(screen::cell_x(0), screen::cell_y(0)) + at(screen::cell_x(2), screen::cell_y(0)) +
                      "mouse 200 150\nwait 100\ndump after\n");
    ASSERT_EQ(run.status, 3) << run.err;
    const testing_support::Bytes before = run.file("before"), after = run.file("after");
    ASSERT_EQ(after.size(), 64000u);
    const auto pixel = [&](int x, int y) { return after[static_cast<std::size_t>(y) * 320 + x]; };
    EXPECT_EQ(pixel(screen::cell_x(0), screen::cell_y(0)), colour);
    EXPECT_EQ(pixel(screen::cell_x(1), screen::cell_y(0)), 0) << "no stroke from one click to the next";
    EXPECT_EQ(pixel(screen::cell_x(2), screen::cell_y(0)), colour);
    EXPECT_FALSE(std::equal(before.begin(), before.begin() + 19 * 320, after.begin())) << "the colour's mark is up";
}
