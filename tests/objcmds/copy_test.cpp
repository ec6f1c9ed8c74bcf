// c copies an object within the current row, F2 from any row and place to any other.
#include <gtest/gtest.h>

#include "session.h"

namespace objcmds_test {
namespace {

// The row of questions and messages, padded to its 40 columns.
std::string row(std::string text) {
    text.resize(40, ' ');
    return text;
}

// Row 0 holds a used object at 1 and empty ones at 0 (the current one), 2, 3, 4 and 5; row 2
// is empty. Every record carries its own header words and last four bytes, so a copy that
// moves too much or too little shows.
Bank copy_bank() {
    Bank bank = Bank::fresh();
    for (int k = 0; k < 100; ++k) {
        Record& r = bank.records[k];
        r.pixels = pattern(k);
        r.w = static_cast<std::int16_t>(1000 + k);
        r.h = static_cast<std::int16_t>(2000 + k);
        r.n = static_cast<std::int16_t>(-k);
        r.c = static_cast<std::int16_t>(3000 + k);
        r.rowflag = static_cast<std::int16_t>(4000 + k);
        r.spare = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k + 100),
                  static_cast<std::uint8_t>(k + 150), static_cast<std::uint8_t>(255 - k)};
    }
    bank.at(0, 1).flag = 1;
    bank.rows[0].objcount = 1;
    bank.rows[2].objcount = 4;
    return bank;
}

struct QuestionCase {
    const char* command;
    std::vector<std::string> answers;  // the last one is out of range
    const char* row;                   // what row 24 then shows
};

// Every question refuses an answer outside 0..9, prints its message and asks nothing more; the
// key after it is left for the main loop, and nothing in the bank or on screen changes.
TEST(CopyQuestions, AnOutOfRangeAnswerEndsTheCommandThere) {
    const QuestionCase cases[] = {
        {"c", {":"}, "Source :Object out of Row Range"},
        {"c", {"/"}, "Source :Object out of Row Range"},
        {"c", {"Esc"}, "Source :Object out of Row Range"},
        {"c", {"2", "a"}, "Object destination out of Range"},
        {"c", {"2", "Enter"}, "Object destination out of Range"},
        {"F2", {"x"}, "Source Object  :Object out of Row Range"},
        {"F2", {"3", "Space"}, "Source Row :Source Row out of Row Range"},
        {"F2", {"3", "0", ":"}, "Object destination out of Range"},
        {"F2", {"3", "0", "2", "/"}, "Object destination out of Range"},
        {"F2", {"3", "0", "2", "F1"}, "Object destination out of Range"},
    };

    RunDirs dirs;
    const std::filesystem::path base_dir = dirs.next();
    const auto base = loading(base_dir, copy_bank()).dump("base.bin").save_as("A").run(base_dir);
    const auto base_dump = dumped(base, "base.bin");
    ASSERT_EQ(working_copy(base_dump), pattern(0)) << "the bank was loaded";

    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " answered " + c.answers.back());
        const std::filesystem::path dir = dirs.next();
        Session s = loading(dir, copy_bank());
        s.key(c.command);
        for (const std::string& a : c.answers) s.key(a);
        // Would answer the next question, if one were asked.
        s.key("3").dump("after.bin").save_as("A");
        const auto run = s.run(dir);
        const auto after = dumped(run, "after.bin");
        EXPECT_EQ(prompt_row(after), row(c.row));
        EXPECT_EQ(working_copy(after), working_copy(base_dump));
        EXPECT_EQ(zoomed_grid(after), zoomed_grid(base_dump));
        EXPECT_EQ(run.file("A.inf"), base.file("A.inf"));
        EXPECT_EQ(run.file("A.dat"), base.file("A.dat"));
    }
}

struct CopyCase {
    const char* name;
    const char* command;
    std::vector<std::string> answers;
    int srow, spos, drow, dpos;
    bool refused;
};

// A copy moves the pixels and the three bytes after them, keeps the destination's header words
// and last byte, marks it used and counts it in its row; a used destination is refused.
TEST(CopyCommands, CopyIntoTheBankOrRefuse) {
    const CopyCase cases[] = {
        {"c into an empty object", "c", {"3", "5"}, 0, 3, 0, 5, false},
        {"c onto itself while empty", "c", {"4", "4"}, 0, 4, 0, 4, false},
        {"c from a used object", "c", {"1", "2"}, 0, 1, 0, 2, false},
        {"c onto a used object", "c", {"3", "1"}, 0, 3, 0, 1, true},
        {"c onto itself while used", "c", {"1", "1"}, 0, 1, 0, 1, true},
        {"F2 across rows", "F2", {"3", "0", "7", "2"}, 0, 3, 2, 7, false},
        {"F2 within a row", "F2", {"9", "2", "8", "2"}, 2, 9, 2, 8, false},
        {"F2 onto a used object", "F2", {"7", "2", "1", "0"}, 2, 7, 0, 1, true},
    };
    RunDirs dirs;
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = dirs.next();
        Session s = loading(dir, copy_bank());
        s.key(c.command);
        for (const std::string& a : c.answers) s.key(a);
        const auto run = s.dump("after.bin").save_as("A").run(dir);

        Bank want = copy_bank();
        if (!c.refused) {
            const Record src = want.at(c.srow, c.spos);
            Record& dst = want.at(c.drow, c.dpos);
            dst.pixels = src.pixels;
            std::copy_n(src.spare.begin(), 3, dst.spare.begin());
            dst.flag = 1;
            ++want.rows[c.drow].objcount;
        }
        const Bank got = read_bank(run, "A");
        for (int k = 0; k < 100; ++k) {
            SCOPED_TRACE("object " + std::to_string(k));
            const Record& g = got.records[k];
            const Record& w = want.records[k];
            EXPECT_EQ(g.pixels, w.pixels);
            EXPECT_EQ(g.spare, w.spare);
            EXPECT_EQ(g.flag, w.flag);
            EXPECT_EQ((std::array{g.w, g.h, g.n, g.c, g.rowflag}), (std::array{w.w, w.h, w.n, w.c, w.rowflag}));
        }
        EXPECT_EQ(got.objcounts(), want.objcounts());
        const auto after = dumped(run, "after.bin");
        if (c.refused) {
            EXPECT_EQ(prompt_row(after), row("Destination Contains Data"));
        }
        EXPECT_EQ(working_copy(after), pattern(0)) << "the current object is still shown";
        EXPECT_EQ(zoomed_grid(after), pattern(0));
    }
}

struct ShownCase {
    const char* name;
    bool paint_first;  // a stroke on the current object, not stored yet
    const char* command;
    std::vector<std::string> answers;
    int source, dest;   // object numbers
    bool shows_stroke;  // the working copy afterwards: the current object with the stroke
    int shows_object;   // else the stored pixels of this object number
};

// c works on the stored records and then reloads the current object; F2 stores the current
// object first. Either shows a copy into the current object at once.
TEST(CopyCommands, WhatTheWorkingCopyShowsAfterwards) {
    constexpr int r = 5, col = 6;
    constexpr std::uint8_t ink = 2;  // the colour the editor paints with from the start
    ASSERT_NE(pattern(0)[16 * r + col], ink);
    const ShownCase cases[] = {
        {"c elsewhere drops the unstored stroke", true, "c", {"3", "5"}, 3, 5, false, 0},
        {"c copies the current object as last stored", true, "c", {"0", "5"}, 0, 5, false, 0},
        {"F2 elsewhere keeps the stroke", true, "F2", {"3", "0", "5", "0"}, 3, 5, true, 0},
        {"F2 copies the current object with the stroke", true, "F2", {"0", "0", "5", "0"}, 0, 5, true, 0},
        {"c into the current object", false, "c", {"3", "0"}, 3, 0, false, 3},
        {"F2 into the current object", false, "F2", {"3", "0", "0", "0"}, 3, 0, false, 3},
    };
    RunDirs dirs;
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = dirs.next();
        Session s = loading(dir, copy_bank());
        // The stroke makes the current object used, so it stays clear of the cases that copy
        // into it.
        if (c.paint_first) s.paint_cell(r, col);
        s.key(c.command);
        for (const std::string& a : c.answers) s.key(a);
        const auto run = s.dump("after.bin").save_as("A").run(dir);

        Pixels stroked = pattern(0);
        stroked[16 * r + col] = ink;
        const Pixels want = c.shows_stroke ? stroked : pattern(c.shows_object);
        const auto after = dumped(run, "after.bin");
        EXPECT_EQ(working_copy(after), want);
        EXPECT_EQ(zoomed_grid(after), want);

        const Bank got = read_bank(run, "A");
        // F2 has stored the stroke before it copies; c takes the record as it was.
        const bool stroke_copied = c.source == 0 && c.paint_first && std::string(c.command) == "F2";
        EXPECT_EQ(got.records[c.dest].pixels, stroke_copied ? stroked : pattern(c.source));
        EXPECT_EQ(got.records[c.dest].flag, 1);
    }
}

}  // namespace
}  // namespace objcmds_test
