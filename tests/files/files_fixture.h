#pragma once
// Runs of the editor in a directory prepared with data files, and a bank with every kind of
// value the files can carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "editor_script.h"
#include "support/run.h"
#include "support/screen_text.h"

namespace files_testing {

using testing_support::write_file;

// The three files a load reads, under one base name.
inline void write_bank(const std::filesystem::path& dir, const std::string& name, const Bank& b) {
    write_file(dir / (name + ".map"), map_file(b));
    write_file(dir / (name + ".inf"), b.inf);
    write_file(dir / (name + ".dat"), b.dat);
}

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
        return testing_support::run_script("pixane", start() + script + quit(), dir);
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
