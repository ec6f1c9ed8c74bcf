#pragma once
// Runs of the editor in a directory prepared with data files, the bank the tests build their
// expectations from, and a bank with every kind of value the files can carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bankfile/bankfile.h"
#include "support/bank_files.h"
#include "support/editor_steps.h"
#include "support/run.h"
#include "support/screen_text.h"

namespace files_testing {

using Bytes = std::vector<std::uint8_t>;
using testing_support::Script;
using testing_support::write_bank;
using testing_support::write_file;

// The editor's steps as these tests take them.
inline const testing_support::EditorSteps editor;

using bankfile::pixels_at;
using bankfile::record_bytes;
using bankfile::row_bytes;
using bankfile::slots_at;

// A bank as the files hold it, byte images that a test may cut short, laid out as the shared
// model of the files has them, and the map; fresh as the editor starts.
struct Bank : testing_support::BankImages {
    Bank()
        : BankImages{bankfile::Bank::fresh().inf_image(), bankfile::Bank::fresh().dat_image(), bankfile::Map::fresh()} {}

    std::int16_t& cell(int x, int y) { return map.at(x, y); }
    static std::int16_t field(const Bytes& image, std::size_t at) { return bankfile::word(image, at); }
};

// The bank right after start-up.
inline Bank fresh_bank() { return Bank{}; }

inline std::string map_file(const Bank& b, const std::string& line_end = "\n") { return b.map.text(line_end); }

inline Bytes std_file(const Bank& b) { return bankfile::Bank::from_images(b.inf, {}).std_image(); }

// The .dat as the editor writes it: the address bytes of every slot are the record's offset in
// the object block, with segment 0.
inline Bytes dat_with_own_slots(const Bytes& dat) {
    bankfile::Bank bank = bankfile::Bank::from_images({}, dat);
    bank.point_slots();
    return bank.dat_image();
}

inline Bytes as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Every byte of the records and the row table at random, flags and counters far outside 0 and
// 1 included, and map cells from -1 to 99 with a few the editor never makes.
inline Bank varied_bank(unsigned seed) {
    std::mt19937 random(seed);
    Bank b;
    for (auto& byte : b.inf) byte = static_cast<std::uint8_t>(random());
    for (auto& byte : b.dat) byte = static_cast<std::uint8_t>(random());
    constexpr int odd_cells[] = {150, -7, 32767, -32768};
    for (std::size_t i = 0; i < b.map.cells.size(); ++i)
        b.map.cells[i] = static_cast<std::int16_t>(i % 997 == 0 ? odd_cells[(i / 997) % 4] : static_cast<int>(random() % 101) - 1);
    return b;
}

class EditorFiles : public ::testing::Test {
protected:
    void SetUp() override { dir = testing_support::fresh_dir(); }

    testing_support::Run run(const std::string& script) {
        return testing_support::run_script("pixane", editor.start() + script + editor.quit(), dir);
    }
    Bytes file(const std::string& name) const { return testing_support::read_file(dir / name); }
    // The names in the run's directory other than the run's own script and output.
    std::vector<std::string> data_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "script.txt" && name != "stdout.txt" && name != "stderr.txt" && name != "screen.bin")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the editor's working copy (16 x 16 at line 113, column 270) shows in a dump.
    static Bytes working_copy(const Bytes& dump) {
        return testing_support::block(dump, testing_support::editor_screen::copy_x, testing_support::editor_screen::copy_y);
    }
    static Bytes record_pixels(const Bank& b, int k) {
        const auto pixels = bankfile::Bank::from_images(b.inf, {}).records[k].pixels;
        return {pixels.begin(), pixels.end()};
    }

    std::filesystem::path dir;
};

}  // namespace files_testing
