// a plays objects of the current row in the working copy, one pass after another, until a key.
#include <gtest/gtest.h>

#include "session.h"

namespace objcmds_test {
namespace {

// Row 0 holds ten patterns; the used flags are mixed, and the preview shows them all alike.
Bank row_of_ten() {
    Bank bank = Bank::fresh();
    for (int s = 0; s < 10; ++s) {
        bank.at(0, s).pixels = pattern(s);
        bank.at(0, s).flag = static_cast<std::int16_t>(s % 2);
    }
    bank.rows[0].objcount = 5;
    return bank;
}

std::string row(std::string text) {
    text.resize(40, ' ');
    return text;
}

// After the preview the bank is as it was and the current object (0, 0) is shown again.
void expect_untouched(const testing_support::Run& run, const std::string& dump_file) {
    const Bank got = read_bank(run, "A");
    const Bank want = row_of_ten();
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(got.at(0, s).pixels, want.at(0, s).pixels) << "object " << s;
        EXPECT_EQ(got.at(0, s).flag, want.at(0, s).flag) << "object " << s;
    }
    EXPECT_EQ(got.objcounts(), want.objcounts());
    const auto d = dumped(run, dump_file);
    EXPECT_EQ(working_copy(d), pattern(0));
    EXPECT_EQ(zoomed_grid(d), pattern(0));
}

struct RefusedCase {
    std::vector<std::string> answers;  // the last one is refused
    const char* row;
    bool waits;  // a wrong speed waits for a key; the range errors do not
};

// Each refusal prints its message and ends the command; e typed afterwards then erases the
// current object, unless the command is still waiting and takes the e itself.
TEST(Animate, RefusedAnswers) {
    const RefusedCase cases[] = {
        {{":"}, "Start :      Object out of Row Range", false},
        {{"Esc"}, "Start :      Object out of Row Range", false},
        {{"2", "/"}, "Object destination out of Range", false},
        {{"2", "a"}, "Object destination out of Range", false},
        {{"2", "4", "0"}, "Wrong Speed", true},
        {{"2", "4", "9"}, "Wrong Speed", true},
        {{"2", "4", "s"}, "Wrong Speed", true},
    };
    RunDirs dirs;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.answers.back());
        const auto dir = dirs.next();
        Session s = loading(dir, row_of_ten());
        s.key("a");
        for (const std::string& a : c.answers) s.key(a);
        const auto run = s.dump("refused.bin").key("e").dump("after.bin").save_as("A").run(dir);
        const auto refused = dumped(run, "refused.bin");
        EXPECT_EQ(prompt_row(refused), row(c.row));
        EXPECT_EQ(working_copy(refused), pattern(0));
        const auto after = dumped(run, "after.bin");
        const Bank got = read_bank(run, "A");
        if (c.waits) {
            EXPECT_EQ(working_copy(after), pattern(0)) << "the e was taken by the command";
            EXPECT_EQ(got.at(0, 0).pixels, pattern(0));
        } else {
            EXPECT_EQ(working_copy(after), Pixels{}) << "the e reached the main loop";
            EXPECT_EQ(got.at(0, 0).pixels, Pixels{});
        }
    }
}

struct PlayCase {
    const char* start;
    const char* end;
    int speed;
    std::vector<int> frames;  // the object shown in the middle of each frame time from the start
};

// Each object stays speed x 50 ms; passes follow each other until a key is waiting.
TEST(Animate, PlaysPassesAtTheChosenSpeed) {
    const PlayCase cases[] = {
        {"1", "3", 2, {1, 2, 3, 1, 2, 3, 1}},
        {"1", "3", 8, {1, 2, 3, 1}},
        {"6", "7", 5, {6, 7, 6, 7, 6}},
        {"4", "4", 3, {4, 4, 4, 4, 4}},
    };
    RunDirs dirs;
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end + " at speed " + std::to_string(c.speed));
        const auto dir = dirs.next();
        Session s = loading(dir, row_of_ten());
        s.key("a").key(c.start).key(c.end);
        const int t0 = s.now();
        s.key(std::to_string(c.speed));
        const int frame_ms = 50 * c.speed;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            s.until(t0 + frame_ms / 2 + static_cast<int>(i) * frame_ms).dump("f" + std::to_string(i) + ".bin");
        const auto run = s.key("e").wait(frame_ms * 4).dump("after.bin").save_as("A").run(dir);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const auto f = dumped(run, "f" + std::to_string(i) + ".bin");
            EXPECT_EQ(working_copy(f), pattern(c.frames[i]));
            EXPECT_EQ(zoomed_grid(f), pattern(0)) << "the grid keeps showing the current object";
            EXPECT_EQ(prompt_row(f), row("")) << "the prompt is cleared";
        }
        expect_untouched(run, "after.bin");
    }
}

// A key does not cut a pass short: the pass runs to its last frame and that frame's pause,
// then the key is taken and thrown away.
TEST(Animate, AKeyStopsThePreviewOnlyAtTheEndOfAPass) {
    const auto dir = RunDirs{}.next();
    Session s = loading(dir, row_of_ten());
    s.key("a").key("1").key("3");
    const int t0 = s.now();
    s.key("8");  // 400 ms a frame: objects 1, 2, 3 from t0, t0 + 400, t0 + 800; again from t0 + 1200
    s.until(t0 + 1300).key("e");
    s.until(t0 + 1400).dump("second_pass_1.bin");
    s.until(t0 + 1800).dump("second_pass_2.bin");
    s.until(t0 + 2200).dump("second_pass_3.bin");
    s.until(t0 + 2500).dump("after.bin");
    const auto run = s.save_as("A").run(dir);
    EXPECT_EQ(working_copy(dumped(run, "second_pass_1.bin")), pattern(1));
    EXPECT_EQ(working_copy(dumped(run, "second_pass_2.bin")), pattern(2));
    EXPECT_EQ(working_copy(dumped(run, "second_pass_3.bin")), pattern(3));
    expect_untouched(run, "after.bin");
}

// With start past end a pass shows nothing: the command just waits for a key.
TEST(Animate, StartPastEndWaitsForAKey) {
    const auto dir = RunDirs{}.next();
    Session s = loading(dir, row_of_ten());
    s.key("a").key("5").key("2").key("1").wait(500).dump("waiting.bin");
    const auto run = s.key("e").dump("after.bin").save_as("A").run(dir);
    const auto waiting = dumped(run, "waiting.bin");
    EXPECT_EQ(working_copy(waiting), pattern(0));
    EXPECT_EQ(prompt_row(waiting), row(""));
    expect_untouched(run, "after.bin");
}

// A key already waiting when the speed is accepted ends the preview before its first pass.
TEST(Animate, AKeyAlreadyWaitingEndsItBeforeTheFirstPass) {
    const auto dir = RunDirs{}.next();
    Session s = loading(dir, row_of_ten());
    s.burst({"a", "1", "3", "8", "e"});  // all typed while the main loop is still in its pass
    const auto run = s.wait(200).dump("after.bin").save_as("A").run(dir);
    expect_untouched(run, "after.bin");
}

}  // namespace
}  // namespace objcmds_test
