// The bank as the save command writes it: flags, pixels and row counters after painting and
// moving between objects.
#include <gtest/gtest.h>

#include "editor_screen.h"
#include "support/bank_files.h"
#include "support/run.h"

using namespace editor_testing;
using testing_support::run_script;

namespace {

// What the save left, through the shared model of the files.
struct Saved {
    // The accessors below use at(), so an object, pixel or row outside the bank throws and fails
    // the test instead of reading stray memory.
    bankfile::Bank bank;
    int flag(int k) const { return bank.records.at(k).flag; }
    std::uint8_t pixel(int k, int r, int c) const { return bank.records.at(k).pixels.at(bankfile::object_side * r + c); }
    int objcount(int row) const { return bank.rows.at(row).objcount; }
};

// Each call is a separate run of the editor from start-up, so two results in one test share
// nothing.
Saved save_after(const std::string& steps) {
    const auto run = run_script("pixane", editor.start() + steps + editor.save_as("bank") + editor.quit());
    EXPECT_EQ(run.status, 0);
    const testing_support::Saved files = testing_support::read_saved(run.dir, "bank");
    EXPECT_TRUE(files.whole()) << "the .inf of 27200 bytes and the .dat of 660";
    return {files.bank()};
}

}  // namespace

TEST(EditorSavedBank, AStrokeReachesTheRecordOnlyWhenStored) {
    const std::string paint = editor.stroke("left", {{0, 0}, {3, 7}});
    const Saved unstored = save_after(paint);
    EXPECT_EQ(unstored.flag(0), 1);
    EXPECT_EQ(unstored.pixel(0, 3, 7), 0) << "s writes the records as last stored";
    EXPECT_EQ(unstored.objcount(0), 1);

    // Moving to object 1 stores the working copy in record 0; moving back only returns to it.
    const Saved stored = save_after(paint + editor.next_object() + editor.previous_object());
    EXPECT_EQ(stored.flag(0), 1);
    EXPECT_EQ(stored.pixel(0, 0, 0), 2);
    EXPECT_EQ(stored.pixel(0, 3, 7), 2);
    EXPECT_EQ(stored.flag(1), 0) << "passing over object 1 leaves it empty";
}

TEST(EditorSavedBank, PgDnCountsTheRowItLeavesOnceMore) {
    const std::string paint = editor.stroke("left", {{5, 5}});
    // Row 0 goes to 1 with the stroke and 2 with the first PgDn; the second PgDn finds nothing
    // newly painted there. The stroke on row 1 counts 1, and next_object both stores it and leaves
    // an empty object current for the last PgDn.
    const Saved s = save_after(paint + editor.next_row() + editor.previous_row() + editor.next_row() + paint +
                               editor.next_object() + editor.next_row());
    EXPECT_EQ(s.objcount(0), 2) << "its stroke and the first PgDn";
    EXPECT_EQ(s.objcount(1), 1) << "PgDn from an empty object adds nothing";
    EXPECT_EQ(s.objcount(2), 0);
    EXPECT_EQ(s.flag(0), 1);
    EXPECT_EQ(s.pixel(0, 5, 5), 2);
    // Records run row by row, ten to a row, so record 10 is the first object of row 1.
    EXPECT_EQ(s.flag(10), 1);
    EXPECT_EQ(s.pixel(10, 5, 5), 2);
}
