// L: the bank and the layout map back from NAME.map, NAME.inf and NAME.dat.
#include <cstring>

#include "files_fixture.h"

namespace files_testing {
namespace {

using LoadTest = EditorFiles;

TEST_F(LoadTest, LoadThenSaveGivesBackEveryValueWithEverySlotRepointed) {
    const Bank b = varied_bank(5);
    ASSERT_TRUE(write_bank(dir, "A", b));
    const auto r = run(editor.next_row() + editor.next_object() + editor.load("A") + "dump screen.bin\n" + editor.save_as("B"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("B.map"), as_bytes(map_file(b)));
    EXPECT_EQ(file("B.inf"), b.inf);
    EXPECT_EQ(file("B.std"), std_file(b));
    EXPECT_EQ(file("B.dat"), dat_with_own_slots(b.dat));

    // The load lands on object (0, 0) and shows it.
    const Bytes screen = file("screen.bin");
    EXPECT_EQ(working_copy(screen), record_pixels(b, 0));
    EXPECT_EQ(testing_support::graphics_text(screen, 30, 4, 4), "Sp:0");
    EXPECT_EQ(testing_support::graphics_text(screen, 30, 5, 4), "Rw:0");
    EXPECT_EQ(testing_support::graphics_text(screen, 30, 6, 3 + std::to_string(b.field(b.inf, 8)).size()),
              "fg:" + std::to_string(b.field(b.inf, 8)));
}

TEST_F(LoadTest, MapWithCarriageReturnsLoadsAsOneWithout) {
    const Bank b = varied_bank(6);
    ASSERT_TRUE(write_bank(dir, "A", b));
    write_file(dir / "A.map", map_file(b, "\r\n"));
    const auto r = run(editor.load("A") + editor.save_as("B"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("B.map"), as_bytes(map_file(b)));
}

// The conversion stops at the end of the file or at the first thing that is no number; the
// cells after it keep what they held (here: the fresh map).
TEST_F(LoadTest, MapThatEndsEarlyOrHoldsGarbageStopsThere) {
    struct Case {
        const char* text;
        std::vector<int> first_cells;  // row 0 from column 0 on
    };
    const Case cases[] = {
        {"", {}},
        {"7\n8\n", {7, 8}},
        {"7\n8\nx\n9\n", {7, 8}},
        {"  7 8\t-3abc 5\n", {7, 8, -3}},
        {"12\n-\n4\n", {12}},
        {"+5\n99\n150\n", {5, 99, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir = testing_support::fresh_dir();
        Bank b = fresh_bank();
        ASSERT_TRUE(write_bank(dir, "A", b));
        write_file(dir / "A.map", std::string(c.text));
        const auto r = run(editor.load("A") + editor.save_as("B"));
        ASSERT_EQ(r.status, 0) << r.err;
        for (std::size_t x = 0; x < c.first_cells.size(); ++x) b.cell(static_cast<int>(x), 0) = c.first_cells[x];
        EXPECT_EQ(file("B.map"), as_bytes(map_file(b)));
    }
}

// A short .dat fills the row table only as far as it goes, a short .inf the records; what they
// do not reach keeps its value, but every pixel was cleared before the read.
TEST_F(LoadTest, ShortDatAndInfFillAsFarAsTheyGo) {
    const Bank first = varied_bank(7);
    ASSERT_TRUE(write_bank(dir, "A", first));
    Bank second = varied_bank(8);
    second.dat.resize(40);
    second.inf.resize(record_bytes + 100);
    ASSERT_TRUE(write_bank(dir, "S", second));

    const auto r = run(editor.load("A") + editor.load("S") + editor.save_as("B"));
    ASSERT_EQ(r.status, 0) << r.err;

    Bytes dat = first.dat;
    std::copy(second.dat.begin(), second.dat.end(), dat.begin());
    EXPECT_EQ(file("B.dat"), dat_with_own_slots(dat));

    Bytes inf = first.inf;
    for (int k = 0; k < 100; ++k)
        std::fill_n(inf.begin() + record_bytes * k + pixels_at, 256, std::uint8_t{0});
    std::copy(second.inf.begin(), second.inf.end(), inf.begin());
    EXPECT_EQ(file("B.inf"), inf);
    EXPECT_EQ(file("B.map"), as_bytes(map_file(second)));
}

// Nothing on load is validated: cells far outside -1..99 and flags other than 0 and 1 stay as
// they came, and the layout screen, its animation and the view of all objects cope with them.
TEST_F(LoadTest, OddValuesFromAFileAreKeptAndHarmNothing) {
    const Bank b = varied_bank(9);
    ASSERT_TRUE(write_bank(dir, "A", b));
    const std::string layout = "key F8\nwait 100\nkey a\nwait 300\nkey k\nwait 100\nkey m\nwait 100\nkey q\nwait 100\nkey Space\nwait 100\n";
    const std::string view = "key v\nwait 100\nkey Space\nwait 100\n";
    const auto r = run(editor.load("A") + layout + view + editor.save_as("B"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("B.inf"), b.inf);
    EXPECT_EQ(file("B.dat"), dat_with_own_slots(b.dat));
    const Bytes map = file("B.map");
    for (const char* odd : {"\n150\n", "\n-7\n", "\n32767\n", "\n-32768\n"})
        EXPECT_NE(std::search(map.begin(), map.end(), odd, odd + std::strlen(odd)), map.end()) << odd;
}

}  // namespace
}  // namespace files_testing
