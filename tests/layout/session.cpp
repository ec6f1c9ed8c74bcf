#include "session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace layout_tests {

namespace {

using testing_support::Script;
namespace screen = testing_support::editor_screen;

// A pass of the loop with no button held takes about 30 ms.
constexpr int pass_ms = 40;
Script& park(Script& s) { return s.mouse(310, 199).wait(pass_ms); }

}  // namespace

// The driver's reset at start-up puts the mouse in the middle of the screen; park it after that.
std::string start() {
    Script s;
    return park(s.key("Space", 100));
}

std::string key(std::string_view name) { return Script().key(name, pass_ms); }

std::string keys(std::string_view name, int times) {
    Script s;
    for (int i = 0; i < times; ++i) s.key(name, pass_ms);
    return s;
}

std::string click(int x, int y, std::string_view button) {
    Script s;
    return park(s.mouse(x, y).wait(pass_ms).click(button, pass_ms, pass_ms));
}

std::string paint_cell(int r, int c) { return click(screen::cell_x(c), screen::cell_y(r)); }

std::string load(std::string_view name) { return Script().load(name, 100, 100); }

std::string save(std::string_view name) { return Script().save_as(name, 100, 100); }

std::string dump(std::string_view file) { return Script().dump(file); }

std::string quit() { return Script().key("Esc", pass_ms).key("y", 100); }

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
    EXPECT_TRUE(testing_support::write_bank(dir, "T", bank));
    return testing_support::run_script("pixane", start() + load("T") + body, dir);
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
