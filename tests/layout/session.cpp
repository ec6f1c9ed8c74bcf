/*
 * Builds banks of computed pictures, runs the editor on them and reads back its saves, with one
 * pixel formula behind both the loaded objects and the expected blocks.
 */
#include "session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace layout_tests {

// Colours run from 1 to 254, never the 0 of an empty block: pixel (2, 4) of object 5 is 1 + 90 %
// 254 = 91.
std::uint8_t pattern(int number, int i, int k) {
    return static_cast<std::uint8_t>(1 + (16 * number + 3 * i + k) % 254);
}

void Bank::use(int number, int flag) {
    bankfile::Record& r = records.at(number);
    r.flag = static_cast<std::int16_t>(flag);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) r.pixels[16 * i + k] = pattern(number, i, k);
}

testing_support::Run run_loaded(const Bank& bank, const std::string& body) {
    const std::filesystem::path dir = testing_support::fresh_dir();
    // The files must be in place before the script starts, since it loads T from this directory.
    EXPECT_TRUE(testing_support::write_bank(dir, "T", bank));
    // The driver's reset at start-up puts the mouse in the middle of the screen; it rests after that.
    return testing_support::run_script("pixane", editor.start() + editor.rest() + editor.load("T") + body, dir);
}

Saved saved(const testing_support::Run& run, std::string_view name) { return testing_support::read_saved(run.dir, name); }

std::vector<std::uint8_t> picture(int number) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) b.push_back(pattern(number, i, k));
    return b;
}

std::vector<std::uint8_t> empty_block() { return std::vector<std::uint8_t>(256, 0); }

}  // namespace layout_tests
