// The shared model of the bank files: its layouts are the editor's own structures, and every
// byte of a set of files survives a trip through it.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>

#include "bankfile/bankfile.h"
#include "editor/pixane.h"
#include "support/bank_files.h"
#include "support/run.h"

namespace {

// The model keeps its offsets as plain constants while the editor's files follow the compiler's
// layout of its structures, so a field added, moved or padded differently in fshape or animrow
// fails here first.
TEST(BankFileModel, LaysOutTheEditorsOwnRecords) {
    EXPECT_EQ(bankfile::record_bytes, sizeof(fshape));
    EXPECT_EQ(bankfile::flag_at, offsetof(fshape, flag));
    EXPECT_EQ(bankfile::rowflag_at, offsetof(fshape, rowflag));
    EXPECT_EQ(bankfile::pixels_at, offsetof(fshape, shp));
    // The four spare bytes close the record, with no padding after them.
    EXPECT_EQ(bankfile::spare_at + 4, sizeof(fshape));
    EXPECT_EQ(bankfile::row_bytes, sizeof(animrow));
    EXPECT_EQ(bankfile::posx_at, offsetof(animrow, posx));
    EXPECT_EQ(bankfile::posy_at, offsetof(animrow, posy));
    EXPECT_EQ(bankfile::objcount_at, offsetof(animrow, objcount));
    EXPECT_EQ(bankfile::slots_at, offsetof(animrow, obj));
    EXPECT_EQ(bankfile::inf_bytes, bank_bytes);
    EXPECT_EQ(bankfile::dat_bytes, sizeof animobjects);
    EXPECT_EQ(static_cast<std::size_t>(bankfile::map_cells), sizeof layarr / sizeof layarr[0][0]);
}

// Random bytes also fill the parts no field check looks at, so a byte dropped or normalised on the
// way in or out shows up. The fixed seed gives the same images on each run.
TEST(BankFileModel, KeepsEveryByteOfTheImages) {
    std::mt19937 random(14);
    bankfile::Bytes inf(bankfile::inf_bytes), dat(bankfile::dat_bytes);
    for (auto& b : inf) b = static_cast<std::uint8_t>(random());
    for (auto& b : dat) b = static_cast<std::uint8_t>(random());
    const bankfile::Bank bank = bankfile::Bank::from_images(inf, dat);
    EXPECT_EQ(bank.inf_image(), inf);
    EXPECT_EQ(bank.dat_image(), dat);
    // The fields are where the editor has them.
    EXPECT_EQ(bank.records[3].flag, bankfile::word(inf, 3 * 272 + 8));
    // Record 3 starts at 3 * 272 = 816. Its pixels begin 12 bytes in, at 828, and its last spare
    // byte is the record's last, at 1087.
    EXPECT_EQ(bank.records[3].pixels[0], inf[3 * 272 + 12]);
    EXPECT_EQ(bank.records[3].spare[3], inf[3 * 272 + 271]);
    EXPECT_EQ(bank.rows[7].objcount, bankfile::word(dat, 7 * 66 + 22));
    // Row 7 starts at 7 * 66 = 462. Its slots begin 26 bytes in and take 4 bytes each, so slot 9
    // is 36 further on, at 524; the cast compares the word as unsigned.
    EXPECT_EQ(bank.rows[7].slot_offset[9], static_cast<std::uint16_t>(bankfile::word(dat, 7 * 66 + 26 + 36)));
    const auto std_image = bank.std_image();
    ASSERT_EQ(std_image.size(), bankfile::std_bytes);
    // The std image holds pixels alone, 256 bytes a record, so record 99 starts at 25344 there and
    // at 99 * 272 + 12 = 26940 in the inf image. This form of std::equal has no end for the second
    // range; the size asserted above bounds it.
    EXPECT_TRUE(std::equal(std_image.begin() + 256 * 99, std_image.end(), inf.begin() + 99 * 272 + 12));
}

// The first image ends 8 bytes into record 1, after w and before flag. Filling it with 0xFF makes
// each word that was read -1, which tells it from a fresh 0.
TEST(BankFileModel, ShortImagesLeaveTheRestFresh) {
    const bankfile::Bank bank = bankfile::Bank::from_images(bankfile::Bytes(272 + 8, 0xFF), bankfile::Bytes(12, 0));
    EXPECT_EQ(bank.records[0].flag, -1);
    EXPECT_EQ(bank.records[1].w, -1);
    EXPECT_EQ(bank.records[1].flag, 0) << "record 1 ends before its flag";
    EXPECT_EQ(bank.rows[0].posx, 0);
    EXPECT_EQ(bank.rows[0].posy, 100) << "the image ends before posy";
    EXPECT_EQ(bank.rows[1], bankfile::Bank::fresh().rows[1]);
}

TEST(BankFileModel, MapIsIndexedByColumnThenRowAndWrittenRowByRow) {
    bankfile::Map map = bankfile::Map::fresh();
    EXPECT_EQ(map.at(99, 49), -1);
    EXPECT_EQ(map.at(0, 50), 0);
    map.at(1, 0) = 42;  // the second line of the file
    map.at(0, 1) = 7;   // line 101
    const std::string text = map.text();
    EXPECT_EQ(text.substr(0, 6), "-1\n42\n");
    std::size_t line_101 = 0;
    for (int i = 0; i < 100; ++i) line_101 = text.find('\n', line_101) + 1;
    EXPECT_EQ(text.substr(line_101, 2), "7\n");
    EXPECT_EQ(bankfile::Map::parse(text), map);
}

TEST(BankFileModel, ParsesOnlyWhatTheEditorWrites) {
    const std::string good = bankfile::Map::fresh().text();
    EXPECT_TRUE(bankfile::Map::parse(good).has_value());
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text differs from a good one in a single way, and the good one is parsed first, so a
    // refusal comes from that change. The first line is -1: the plus case turns it into +1, and
    // 32768 is one above the largest signed 16-bit number.
    const Case cases[] = {
        {"a line short", good.substr(0, good.size() - 2)},
        {"a line more", good + "0\n"},
        {"no last line end", good.substr(0, good.size() - 1)},
        {"CR LF", bankfile::Map::fresh().text("\r\n")},
        {"a blank before a number", " " + good},
        {"a plus sign", "+" + good.substr(1)},
        {"too big for 16 bits", "32768" + good.substr(2)},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(bankfile::Map::parse(c.text).has_value()) << c.what;
}

// Pixels, a flag, a row's count and a map cell all leave their fresh values, so a part that is not
// written or not read back cannot pass by matching the defaults.
TEST(BankFileModel, WritesTheFilesALoadReadsAndReadsThemBack) {
    bankfile::Bank bank = bankfile::Bank::fresh();
    bank.at(2, 3).pixels.fill(9);
    bank.at(2, 3).flag = 1;
    bank.rows[2].objcount = 1;
    bank.map.at(5, 6) = 23;
    const auto dir = testing_support::fresh_dir();
    ASSERT_TRUE(testing_support::write_bank(dir, "B", bank, true));
    const testing_support::Saved saved = testing_support::read_saved(dir, "B");
    EXPECT_TRUE(saved.whole());
    EXPECT_EQ(saved.std, bank.std_image());
    EXPECT_EQ(saved.bank(), bank);
    // A name that was never saved reads as an absent map.
    EXPECT_FALSE(testing_support::read_saved(dir, "none").map.has_value());
}

}  // namespace
