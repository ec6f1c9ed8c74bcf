// S: the four files, byte for byte.
#include "files_fixture.h"

namespace files_testing {
namespace {

using SaveTest = EditorFiles;

TEST_F(SaveTest, FreshBankGivesTheFourFilesByteForByte) {
    const auto r = run(editor.save_as("A"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Bank fresh = fresh_bank();

    const Bytes map = file("A.map");
    EXPECT_EQ(map.size(), 25000u);
    EXPECT_EQ(map, as_bytes(map_file(fresh)));
    EXPECT_EQ(file("A.std"), Bytes(25600, 0));
    EXPECT_EQ(file("A.inf"), Bytes(27200, 0));

    const Bytes dat = file("A.dat");
    // A fatal check, because the loop below indexes into dat and a shorter file would be read past
    // its end.
    ASSERT_EQ(dat.size(), 660u);
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        // Offsets inside the loop count from the start of the row, so a failure names the row and
        // field where the whole-file comparison further down would not.
        const std::size_t at = row_bytes * row;
        EXPECT_EQ(fresh.field(dat, at + 10), 100);  // posx
        EXPECT_EQ(fresh.field(dat, at + 12), 100);  // posy
        EXPECT_EQ(fresh.field(dat, at + 22), 0);    // objcount
        for (std::size_t i : {0u, 9u, 14u, 21u, 24u, 25u}) EXPECT_EQ(dat[at + i], 0) << i;
    }
    EXPECT_EQ(dat, dat_with_own_slots(fresh.dat));
    EXPECT_EQ(data_files(), (std::vector<std::string>{"A.dat", "A.inf", "A.map", "A.std"}));
}

// The two letters cut from abcdefghij must not stay in the input: if they did, the second prompt
// would take "ij" ahead of "k" and the second set would get another name.
TEST_F(SaveTest, NameLongerThanEightIsCutAndItsRestDiscardedAtTheNextPrompt) {
    const auto r = run(editor.save_as("abcdefghij") + editor.save_as("k"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(data_files(), (std::vector<std::string>{"abcdefgh.dat", "abcdefgh.inf", "abcdefgh.map", "abcdefgh.std",
                                                      "k.dat", "k.inf", "k.map", "k.std"}));
}

TEST_F(SaveTest, ThePromptLineIsBlankedAfterASave) {
    const auto r = run(editor.save_as("A") + "dump screen.bin\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing_support::graphics_text(file("screen.bin"), 1, 22, 39), std::string(39, ' '));
}

// Painting changes the working copy only; a save writes the records.
TEST_F(SaveTest, StrokesReachTheFileOnlyOnceTheWorkingCopyIsStored) {
    // The order matters: "now" is saved while the stroke is only in the working copy, then
    // next_object stores it, so "stored" has it.
    const auto r = run(editor.pick_colour(40) + editor.paint_cell(3, 5) + editor.save_as("now") + editor.next_object() +
                       editor.save_as("stored"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes now = file("now.std");
    const Bytes stored = file("stored.std");
    ASSERT_EQ(now.size(), 25600u);
    ASSERT_EQ(stored.size(), 25600u);
    EXPECT_EQ(now, Bytes(25600, 0));
    Bytes expected(25600, 0);
    // Sixteen bytes to a row, so cell (3, 5) of the first object is byte 16 * 3 + 5 = 53; every
    // other byte stays 0.
    expected[16 * 3 + 5] = 40;
    EXPECT_EQ(stored, expected);
}

}  // namespace
}  // namespace files_testing
