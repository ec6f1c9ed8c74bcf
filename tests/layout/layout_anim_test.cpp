// The layout screen's background animation (key a): cells holding 35, 36 and 37 step through
// the frames, in the map itself, over the top-left block of the map.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "session.h"

using namespace layout_tests;

namespace {

constexpr int watched_dumps = 24;

// Dumps 14 ms apart: closer than two passes of the layout loop, which each wait 5 ms and two
// retraces, so no frame goes by unseen.
std::string watch() {
    std::string s;
    for (int i = 0; i < watched_dumps; ++i) s += Script().dump("f" + std::to_string(i) + ".bin") + "wait 13\n";
    return s;
}

// A pass with five animated cells takes up to about 60 ms; the last one is over well before the dump.
const std::string stop_and_save = editor.key("q") + "wait 200\ndump last.bin\n" + editor.key("Space") + editor.save_as("S");

int next_frame(int frame) { return frame == 37 ? 35 : frame + 1; }

// The frame a window cell shows, or -1 when it shows none of them. Only the first `lines`
// lines are looked at.
int frame_at(const std::vector<std::uint8_t>& dump, int c, int r, int lines = 16) {
    const auto shown = block(dump, 16 * c, 16 * r);
    for (int f = 35; f <= 37; ++f)
        if (std::equal(shown.begin(), shown.begin() + 16 * lines, picture(f).begin())) return f;
    return -1;
}

// After q, "Press Any Key to Return" covers the lower half of window row 10 on the left.
int frame_left(const std::vector<std::uint8_t>& dump, int c, int r) { return frame_at(dump, c, r, 8); }

// What window cell (c, r) showed over the watched dumps, repeats left out, and what it showed
// before the first frame was painted there.
std::vector<int> frames_seen(const testing_support::Run& run, int c, int r) {
    std::vector<int> seen;
    for (int i = 0; i < watched_dumps; ++i) {
        const int f = frame_at(run.file("f" + std::to_string(i) + ".bin"), c, r);
        if (seen.empty() && f == -1) continue;
        if (seen.empty() || seen.back() != f) seen.push_back(f);
    }
    return seen;
}

// The cell started at `start` and went one frame forward at a time, round at least once.
void expect_cycling(const std::vector<int>& seen, int start) {
    ASSERT_GE(seen.size(), 4u) << "too few frames seen";
    EXPECT_TRUE(seen.front() == start || seen.front() == next_frame(start)) << seen.front();
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], next_frame(seen[i - 1])) << "step " << i;
}

Bank frames_bank() {
    Bank bank;
    for (int n = 0; n < 100; ++n) bank.use(n);
    return bank;
}

}  // namespace

TEST(LayoutAnimation, FrameCellsStepOnePerPassAndTheMapHoldsTheFrameShown) {
    struct Cell {
        int x, y, start;
    };
    // Different frames side by side, the last column and window row 10 among them.
    const Cell cells[] = {{0, 0, 35}, {9, 4, 36}, {19, 10, 37}, {4, 10, 35}, {12, 9, 37}};
    Bank bank = frames_bank();
    for (const Cell& c : cells) bank.map.at(c.x, c.y) = c.start;
    auto run = run_loaded(bank, editor.key("F8") + editor.key("a") + watch() + stop_and_save);
    const Saved s = saved(run, "S");
    ASSERT_TRUE(s.map.has_value());
    const auto last = run.file("last.bin");
    const int steps = (s.map->at(0, 0) - 35 + 3) % 3;  // of the first cell, modulo the cycle
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
        expect_cycling(frames_seen(run, c.x, c.y), c.start);
        EXPECT_EQ(frame_left(last, c.x, c.y), s.map->at(c.x, c.y)) << "the map holds the frame shown";
        int want = c.start;
        for (int i = 0; i < steps; ++i) want = next_frame(want);
        EXPECT_EQ(s.map->at(c.x, c.y), want) << "every cell stepped as often as the first";
    }
}

TEST(LayoutAnimation, OtherCellsAndCellsOutsideTheBlockAreLeftAlone) {
    struct Cell {
        int x, y, value;
    };
    const Cell still[] = {
        {1, 0, 34}, {2, 0, 38}, {3, 0, -1}, {4, 0, 0}, {5, 0, 99}, {6, 0, 150},  // in the block
        {20, 0, 35}, {0, 11, 36}, {25, 20, 37},                                   // outside it
    };
    Bank bank = frames_bank();
    bank.map.at(0, 0) = 35;  // shows that the animation runs
    for (const Cell& c : still) bank.map.at(c.x, c.y) = c.value;
    auto run = run_loaded(bank, editor.key("F8") + editor.key("a") + watch() + stop_and_save);
    expect_cycling(frames_seen(run, 0, 0), 35);
    for (int i = 0; i < watched_dumps; ++i) {
        const auto d = run.file("f" + std::to_string(i) + ".bin");
        for (const Cell& c : still) {
            if (c.x >= 20 || c.y >= 11) continue;
            EXPECT_EQ(block(d, 16 * c.x, 16 * c.y), c.value >= 0 && c.value <= 99 ? picture(c.value) : empty_block())
                << "dump " << i << " cell " << c.x << "," << c.y;
        }
    }
    const Saved s = saved(run, "S");
    ASSERT_TRUE(s.map.has_value());
    for (const Cell& c : still) EXPECT_EQ(s.map->at(c.x, c.y), c.value) << c.x << "," << c.y;
}

TEST(LayoutAnimation, TheTopLeftBlockAnimatesWhereverTheWindowIs) {
    Bank bank = frames_bank();
    bank.map.at(2, 0) = 35;   // off the window at lox 5, its frames painted at window column 2
    bank.map.at(7, 0) = 12;   // what the window shows at column 2
    bank.map.at(8, 0) = 45;   // at column 3
    bank.map.at(10, 0) = 36;  // a frame cell shown at column 5 and animated at column 10
    auto run = run_loaded(bank, editor.key("F8") + editor.keys("k", 5) + editor.key("a") + watch() + stop_and_save +
                                    editor.key("F8") + "dump again.bin\n");
    expect_cycling(frames_seen(run, 2, 0), 35);
    expect_cycling(frames_seen(run, 10, 0), 36);
    for (int i = 0; i < watched_dumps; ++i) {
        const auto d = run.file("f" + std::to_string(i) + ".bin");
        EXPECT_EQ(block(d, 16 * 3, 0), picture(45)) << "dump " << i;
        EXPECT_EQ(block(d, 16 * 5, 0), picture(36)) << "the redraw's picture of map cell 10 stays, dump " << i;
    }
    const Saved s = saved(run, "S");
    ASSERT_TRUE(s.map.has_value());
    const auto last = run.file("last.bin");
    EXPECT_EQ(frame_left(last, 2, 0), s.map->at(2, 0));
    EXPECT_EQ(frame_left(last, 10, 0), s.map->at(10, 0));
    // Back at lox 5 with the animation off: the redraw shows columns 5..24 only.
    const auto again = run.file("again.bin");
    EXPECT_EQ(block(again, 16 * 2, 0), picture(12));
    EXPECT_EQ(block(again, 16 * 5, 0), picture(s.map->at(10, 0)));
}
