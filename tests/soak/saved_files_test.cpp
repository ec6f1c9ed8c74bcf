// The soak's check of saved files finds each kind of fault it names, and nothing in a set the
// editor could have saved.
#include <gtest/gtest.h>

#include <functional>

#include "bankfile/bankfile.h"
#include "saved_files.h"
#include "support/bank_files.h"
#include "support/files.h"
#include "support/run.h"

namespace {

// A bank that passes every check, with something other than the defaults in the records, rows and
// map. The slots are pointed last, as the .dat check expects each at its own record.
bankfile::Bank as_saved() {
    bankfile::Bank bank = bankfile::Bank::fresh();
    bank.records[5].flag = 1;
    bank.records[5].pixels.fill(7);
    bank.rows[0].objcount = 1;
    bank.map.at(3, 4) = 5;
    bank.point_slots();
    return bank;
}

// The undamaged set must give no problems first; only then can a problem found in a later case be
// put down to its damage.
TEST(SavedFiles, FindEveryFaultTheyName) {
    const auto dir = testing_support::fresh_dir();
    ASSERT_TRUE(testing_support::write_bank(dir, "good", as_saved(), true));
    EXPECT_EQ(soak::saved_file_problems(dir), std::vector<std::string>{});
    EXPECT_EQ(soak::saved_sets(dir), 1);

    struct Case {
        const char* what;
        std::function<void(bankfile::Bank&)> damage;
    };
    // Each case breaks one value, several at the edge of a range: the last record, the last spare
    // byte, the last shown row and the first hidden one.
    const Case cases[] = {
        {"a flag of 2", [](bankfile::Bank& b) { b.records[9].flag = 2; }},
        {"a w not 0", [](bankfile::Bank& b) { b.records[9].w = 1; }},
        {"a rowflag not 0", [](bankfile::Bank& b) { b.records[99].rowflag = -1; }},
        {"a spare pixel byte", [](bankfile::Bank& b) { b.records[0].spare[3] = 1; }},
        {"posx moved", [](bankfile::Bank& b) { b.rows[2].posx = 99; }},
        {"a reserved byte", [](bankfile::Bank& b) { b.rows[9].reserved3[1] = 1; }},
        {"objcount below 0", [](bankfile::Bank& b) { b.rows[1].objcount = -1; }},
        {"a slot elsewhere", [](bankfile::Bank& b) { b.rows[4].slot_offset[2] = 0; }},
        {"a slot with a segment", [](bankfile::Bank& b) { b.rows[4].slot_segment[0] = 0xA000; }},
        {"a shown cell above 99", [](bankfile::Bank& b) { b.map.at(0, 49) = 100; }},
        {"a hidden cell not 0", [](bankfile::Bank& b) { b.map.at(99, 50) = -1; }},
    };
    for (const Case& c : cases) {
        // The walk does not enter subdirectories, so a directory per case keeps the faults of one
        // out of the count of another.
        const auto case_dir = dir / c.what;
        std::filesystem::create_directories(case_dir);
        bankfile::Bank bank = as_saved();
        c.damage(bank);
        ASSERT_TRUE(testing_support::write_bank(case_dir, "bad", bank, true));
        // Exactly one line: none would mean a missed fault, two that a single fault is reported
        // twice.
        EXPECT_EQ(soak::saved_file_problems(case_dir).size(), 1u) << c.what;
    }

    const auto odd = dir / "odd";
    std::filesystem::create_directories(odd);
    ASSERT_TRUE(testing_support::write_bank(odd, "set", as_saved(), true));
    bankfile::Bank other = as_saved();
    // Only the .std is rewritten from this bank, so its block 5 starts with 8 while the .inf still
    // holds 7.
    other.records[5].pixels[0] = 8;
    ASSERT_TRUE(testing_support::write_file(odd / "set.std", other.std_image()));
    ASSERT_TRUE(testing_support::write_file(odd / "set.map", as_saved().map.text("\r\n")));
    ASSERT_TRUE(testing_support::write_file(odd / "set.inf.tmp", std::string_view("x")));
    // One line from each of the three files written over or added; the untouched .inf and .dat add
    // none.
    EXPECT_EQ(soak::saved_file_problems(odd).size(), 3u) << "a .std not the .inf's pixels, CR LF, a temporary";
}

}  // namespace
