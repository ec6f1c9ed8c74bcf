// f mirrors the current object; the cursor keys shift it by one pixel inside its frame.
#include <gtest/gtest.h>

#include "session.h"
#include "support/screen_text.h"

namespace objcmds_test {
namespace {

constexpr std::uint8_t ink = 2;  // the colour the editor paints with from the start

// The current object (0, 0) holds a pattern without zeros, so every lost pixel shows, and is
// marked empty, which no transform may change.
Bank one_object() {
    Bank bank = Bank::fresh();
    bank.at(0, 0).pixels = pattern(0);
    bank.at(0, 1).pixels = pattern(1);
    bank.at(0, 1).flag = 1;
    bank.rows[0].objcount = 1;
    return bank;
}

// Checks that the stored object, the working copy and the zoomed grid all hold `want`, and
// that nothing else in the bank moved.
void expect_object(const testing_support::Run& run, const std::string& dump_file, const Pixels& want) {
    const Bank got = read_bank(run, "A");
    EXPECT_EQ(got.at(0, 0).pixels, want);
    EXPECT_EQ(got.at(0, 0).flag, 0);
    EXPECT_EQ(got.at(0, 1).pixels, pattern(1));
    EXPECT_EQ(got.rows[0].objcount, 1);
    const auto d = dumped(run, dump_file);
    EXPECT_EQ(working_copy(d), want);
    EXPECT_EQ(zoomed_grid(d), want);
}

struct FlipCase {
    std::vector<std::string> answers;  // one f each
    Pixels want;
};

TEST(Flip, MirrorsByTheAnswerAndIgnoresOtherKeys) {
    const Pixels p = pattern(0);
    const FlipCase cases[] = {
        {{"x"}, mirrored_left_right(p)},
        {{"X"}, mirrored_left_right(p)},
        {{"y"}, mirrored_top_bottom(p)},
        {{"Y"}, mirrored_top_bottom(p)},
        {{"x", "x"}, p},
        {{"y", "y"}, p},
        {{"x", "y"}, mirrored_top_bottom(mirrored_left_right(p))},
        {{"q"}, p},
        {{"Esc"}, p},
    };
    RunDirs dirs;
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.answers.front() + " ... " + c.answers.back());
        const auto dir = dirs.next();
        Session s = loading(dir, one_object());
        for (const std::string& a : c.answers) s.key("f").key(a);
        const auto run = s.dump("f.bin").save_as("A").run(dir);
        expect_object(run, "f.bin", c.want);
        EXPECT_EQ(prompt_row(dumped(run, "f.bin")).substr(0, 16), "Flip (x or y)`: ");
    }
}

// f stores the working copy before it mirrors, so a fresh stroke takes part, whatever the key.
TEST(Flip, TakesTheUnstoredStrokeAlong) {
    RunDirs dirs;
    Pixels stroked = pattern(0);
    stroked[16 * 3 + 1] = ink;
    for (const auto& [answer, want] : {std::pair{"q", stroked}, std::pair{"x", mirrored_left_right(stroked)}}) {
        SCOPED_TRACE(answer);
        const auto dir = dirs.next();
        const auto run = loading(dir, one_object()).paint_cell(3, 1).key("f").key(answer).dump("f.bin").save_as("A").run(dir);
        const Bank got = read_bank(run, "A");
        EXPECT_EQ(got.at(0, 0).pixels, want);
        EXPECT_EQ(working_copy(dumped(run, "f.bin")), want);
    }
}

struct ShiftCase {
    std::vector<std::string> keys;
    Pixels want;
};

Pixels without_column(Pixels p, int c) {
    for (int r = 0; r < 16; ++r) p[16 * r + c] = 0;
    return p;
}

Pixels without_row(Pixels p, int r) {
    for (int c = 0; c < 16; ++c) p[16 * r + c] = 0;
    return p;
}

TEST(Shift, MovesThePixelsOneStepInsideTheFrame) {
    const Pixels p = pattern(0);
    const ShiftCase cases[] = {
        {{"Right"}, shifted(p, 0, 1)},
        {{"Left"}, shifted(p, 0, -1)},
        {{"Up"}, shifted(p, -1, 0)},
        {{"Down"}, shifted(p, 1, 0)},
        {{"Right", "Left"}, without_column(p, 15)},
        {{"Up", "Down"}, without_row(p, 0)},
        {{"Down", "Right", "Right"}, shifted(p, 1, 2)},
        {std::vector<std::string>(16, "Down"), Pixels{}},
        {std::vector<std::string>(16, "Left"), Pixels{}},
    };
    RunDirs dirs;
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys.size()) + " keys from " + c.keys.front());
        const auto dir = dirs.next();
        Session s = loading(dir, one_object());
        for (const std::string& k : c.keys) s.key(k);
        const auto run = s.dump("m.bin").save_as("A").run(dir);
        expect_object(run, "m.bin", c.want);
        // What the shift drew past the frame is wiped: the one-pixel margin is blank.
        const auto d = dumped(run, "m.bin");
        for (int i = 0; i < 18; ++i) {
            EXPECT_EQ(testing_support::pixel(d, 269 + i, 112), 0) << "top margin " << i;
            EXPECT_EQ(testing_support::pixel(d, 269 + i, 129), 0) << "bottom margin " << i;
            EXPECT_EQ(testing_support::pixel(d, 269, 112 + i), 0) << "left margin " << i;
            EXPECT_EQ(testing_support::pixel(d, 286, 112 + i), 0) << "right margin " << i;
        }
        EXPECT_EQ(flag_line(d), "fg:0");
    }
}

// The shift starts from the stored object: strokes since the last store are dropped.
TEST(Shift, DropsTheUnstoredStroke) {
    ASSERT_NE(pattern(0)[16 * 6 + 6], ink);
    const auto dir = RunDirs{}.next();
    const auto run = loading(dir, one_object()).paint_cell(6, 6).key("Right").dump("m.bin").save_as("A").run(dir);
    const Pixels want = shifted(pattern(0), 0, 1);
    const Bank got = read_bank(run, "A");
    EXPECT_EQ(got.at(0, 0).pixels, want);
    EXPECT_EQ(got.at(0, 0).flag, 1) << "the stroke itself marked the object used";
    EXPECT_EQ(working_copy(dumped(run, "m.bin")), want);
    EXPECT_EQ(zoomed_grid(dumped(run, "m.bin")), want);
}

}  // namespace
}  // namespace objcmds_test
