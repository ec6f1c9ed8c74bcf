// e erases the current object; u puts back the snapshot taken at the start of the last stroke.
#include <gtest/gtest.h>

#include <functional>

#include "session.h"

namespace objcmds_test {
namespace {

constexpr std::uint8_t ink = 2;  // the colour the editor paints with from the start

// Row 0: objects 0 and 1 hold patterns; object 0 carries header words and last bytes of its own.
Bank two_objects(std::int16_t flag0, std::int16_t count0) {
    Bank bank = Bank::fresh();
    bank.at(0, 0).pixels = pattern(0);
    bank.at(0, 0).flag = flag0;
    bank.at(0, 0).w = 7;
    bank.at(0, 0).rowflag = -3;
    bank.at(0, 0).spare = {9, 8, 7, 6};
    bank.at(0, 1).pixels = pattern(1);
    bank.at(0, 1).flag = 1;
    bank.rows[0].objcount = count0;
    return bank;
}

struct EraseCase {
    std::int16_t flag, count_before, count_after;
};

// The row counter drops with an erase only when the object was used, and never below 0.
TEST(Erase, BlanksTheObjectAndCountsItOutOfItsRow) {
    const EraseCase cases[] = {{1, 2, 1}, {1, 1, 0}, {1, 0, 0}, {0, 3, 3}, {0, 0, 0}};
    RunDirs dirs;
    for (const EraseCase& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag) + ", count " + std::to_string(c.count_before));
        const auto dir = dirs.next();
        const auto run = loading(dir, two_objects(c.flag, c.count_before)).key("e").wait(60).dump("e.bin").save_as("A").run(dir);
        const Bank got = read_bank(run, "A");
        const Record& r = got.at(0, 0);
        EXPECT_EQ(r.pixels, Pixels{});
        EXPECT_EQ(r.flag, 0);
        EXPECT_EQ(got.rows[0].objcount, c.count_after);
        EXPECT_EQ(r.w, 7);
        EXPECT_EQ(r.rowflag, -3);
        EXPECT_EQ(r.spare, (std::array<std::uint8_t, 4>{9, 8, 7, 6}));
        EXPECT_EQ(got.at(0, 1).pixels, pattern(1)) << "only the current object";
        const auto e = dumped(run, "e.bin");
        EXPECT_EQ(working_copy(e), Pixels{});
        EXPECT_EQ(zoomed_grid(e), Pixels{});
        EXPECT_EQ(flag_line(e), "fg:0");
    }
}

struct UndoCase {
    const char* name;
    bool load;  // start from two_objects(1, 1), else from the empty bank
    std::function<void(Session&)> steps;
    int row, position;  // the object u acts on, current at the end
    Pixels pixels;      // what it holds and shows afterwards
    std::int16_t flag, count;  // its flag and its row's counter afterwards
};

Pixels with_ink(Pixels p, int r, int c) {
    p[16 * r + c] = ink;
    return p;
}

// One level of undo that belongs to no object: u always writes the last snapshot into the
// current object and leaves its flag and its row's counter alone.
TEST(Undo, PutsBackTheLastSnapshot) {
    const UndoCase cases[] = {
        {"before any stroke", true, [](Session& s) { s.key("u"); }, 0, 0, Pixels{}, 1, 1},
        {"after moving to another object", true,
         [](Session& s) { s.paint_cell(2, 3).key("KP+").key("u"); }, 0, 1, pattern(0), 1, 1},
        {"given twice", true,
         [](Session& s) { s.paint_cell(2, 3).paint_cell(4, 4).key("u").key("u"); }, 0, 0, with_ink(pattern(0), 2, 3), 1, 1},
        {"after e", true, [](Session& s) { s.paint_cell(2, 3).key("e").key("u"); }, 0, 0, pattern(0), 0, 0},
        {"after the first stroke on an empty object", false,
         [](Session& s) { s.paint_cell(2, 3).key("u"); }, 0, 0, Pixels{}, 1, 1},
        {"after a stroke in another row", false,
         [](Session& s) { s.paint_cell(7, 7).paint_cell(1, 1).key("PgDn").key("u"); }, 1, 0, with_ink(Pixels{}, 7, 7), 0, 0},
    };
    RunDirs dirs;
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = dirs.next();
        Session s = c.load ? loading(dir, two_objects(1, 1)) : Session{};
        c.steps(s);
        const auto run = s.dump("u.bin").save_as("A").run(dir);
        const Bank got = read_bank(run, "A");
        const Record& r = got.at(c.row, c.position);
        EXPECT_EQ(r.pixels, c.pixels);
        EXPECT_EQ(r.flag, c.flag);
        EXPECT_EQ(got.rows[c.row].objcount, c.count);
        const auto u = dumped(run, "u.bin");
        EXPECT_EQ(working_copy(u), c.pixels);
        EXPECT_EQ(zoomed_grid(u), c.pixels);
    }
}

}  // namespace
}  // namespace objcmds_test
