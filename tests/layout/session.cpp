#include "session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace layout_tests {

namespace {

// A pass of the loop with no button held takes about 30 ms.
constexpr std::string_view pass = "wait 40\n";
constexpr std::string_view park = "mouse 310 199\n";

}  // namespace

// The driver's reset at start-up puts the mouse in the middle of the screen; park it after that.
std::string start() { return "key Space\nwait 100\n" + std::string(park) + std::string(pass); }

std::string key(std::string_view name) { return "key " + std::string(name) + "\n" + std::string(pass); }

std::string keys(std::string_view name, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key(name);
    return s;
}

std::string click(int x, int y, std::string_view button) {
    std::ostringstream s;
    s << "mouse " << x << ' ' << y << "\nwait 40\npress " << button << "\n" << pass << "release " << button
      << "\n" << pass << park << pass;
    return s.str();
}

std::string paint_cell(int r, int c) { return click(51 + 5 * c, 65 + 5 * r); }

std::string load(std::string_view name) {
    return "key l\nwait 100\ntype " + std::string(name) + "\nkey Enter\nwait 100\n";
}

std::string save(std::string_view name) {
    return "key s\nwait 100\ntype " + std::string(name) + "\nkey Enter\nwait 100\n";
}

std::string dump(std::string_view file) { return "dump " + std::string(file) + "\n"; }

std::string quit() { return "key Esc\nwait 40\nkey y\nwait 100\n"; }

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
    EXPECT_TRUE(bank.write(dir, "T"));
    return testing_support::run_script("pixane", start() + load("T") + body, dir);
}

Saved saved(const testing_support::Run& run, std::string_view name) { return bankfile::read_saved(run.dir, name); }

std::vector<std::uint8_t> block(const std::vector<std::uint8_t>& dump, int x, int y) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) b.push_back(dump.at(320 * (y + i) + x + k));
    return b;
}

std::vector<std::uint8_t> picture(int number) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) b.push_back(pattern(number, i, k));
    return b;
}

std::vector<std::uint8_t> empty_block() { return std::vector<std::uint8_t>(256, 0); }

}  // namespace layout_tests
