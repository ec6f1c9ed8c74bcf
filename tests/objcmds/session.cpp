/*
 * Turns a bank and a list of editor steps into one headless run, then reads the results back as
 * values the tests can compare. A test writes its bank with loading(), queues steps on the
 * Session, and calls run(), which adds the quit steps and executes the script. Saved banks and
 * 64000-byte screen dumps are then decoded from the finished run. Failed checks here are
 * non-fatal, so readers return a blank or the bytes they got.
 */
#include "session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/bank_files.h"
#include "support/screen_text.h"

namespace objcmds_test {

namespace fs = std::filesystem;

Bank read_bank(const testing_support::Run& run, const std::string& name) {
    const auto inf = run.file(name + ".inf");
    const auto dat = run.file(name + ".dat");
    EXPECT_EQ(inf.size(), bankfile::inf_bytes) << name << ".inf";
    EXPECT_EQ(dat.size(), bankfile::dat_bytes) << name << ".dat";
    // The expectations above don't stop the function, so this return keeps wrongly sized images
    // away from from_images.
    if (inf.size() != bankfile::inf_bytes || dat.size() != bankfile::dat_bytes) return Bank{};
    return Bank::from_images(inf, dat);
}

Pixels pattern(int seed) {
    Pixels p{};
    // The remainder plus 1 stays in 1..250, so no pixel is zero: for seed 0, pixel 17 is 1 + (119
    // + 0 + 1) = 121.
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(1 + (i * 7 + seed * 31 + (i / 16) * (i % 16)) % 250);
    return p;
}

Pixels mirrored_left_right(const Pixels& p) {
    Pixels out{};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) out[16 * r + c] = p[16 * r + 15 - c];
    return out;
}

Pixels mirrored_top_bottom(const Pixels& p) {
    Pixels out{};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) out[16 * r + c] = p[16 * (15 - r) + c];
    return out;
}

Pixels shifted(const Pixels& p, int dr, int dc) {
    Pixels out{};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // Each target looks back at its source: with dc = 1, column 0 would read column -1 and
            // stays 0, while source column 15 is never read.
            const int fr = r - dr, fc = c - dc;
            if (fr >= 0 && fr < 16 && fc >= 0 && fc < 16) out[16 * r + c] = p[16 * fr + fc];
        }
    return out;
}

namespace screen = testing_support::editor_screen;

Pixels working_copy(const std::vector<std::uint8_t>& dump) {
    Pixels out{};
    if (dump.size() != 64000) return out;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            out[16 * r + c] = testing_support::pixel(dump, screen::copy_x + c, screen::copy_y + r);
    return out;
}

Pixels zoomed_grid(const std::vector<std::uint8_t>& dump) {
    Pixels out{};
    if (dump.size() != 64000) return out;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            out[16 * r + c] = testing_support::pixel(dump, screen::cell_x(c), screen::cell_y(r));
    return out;
}

std::string prompt_row(const std::vector<std::uint8_t>& dump) {
    return testing_support::graphics_text(dump, 1, 24, 40);
}

std::string flag_line(const std::vector<std::uint8_t>& dump) {
    // Four characters leave room for a single digit after "fg:".
    return testing_support::graphics_text(dump, 30, 6, 4);
}

Session& Session::burst(const std::vector<std::string>& names) {
    for (const std::string& name : names) script_.key(name);
    return wait(editor.timing().key_ms);
}

Session& Session::wait(int ms) {
    script_.wait(ms);
    return *this;
}

Session& Session::until(int ms) {
    script_.until(ms);
    return *this;
}

Session& Session::dump(const std::string& file) {
    script_.dump(file);
    return *this;
}

testing_support::Run Session::run(const fs::path& dir) {
    testing_support::Run run = (script_ + editor.quit()).run("pixane", dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

RunDirs::RunDirs() : root_(testing_support::fresh_dir()) {}

fs::path RunDirs::next() {
    fs::path dir = root_ / ("run" + std::to_string(++count_));
    fs::create_directories(dir);
    return dir;
}

Session loading(const fs::path& dir, const Bank& bank) {
    // The bank is written immediately, but the load steps wait for Session::run, which needs the
    // same directory.
    EXPECT_TRUE(testing_support::write_bank(dir, "B", bank));
    Session s;
    s.load("B");
    return s;
}

std::vector<std::uint8_t> dumped(const testing_support::Run& run, const std::string& file) {
    auto bytes = run.file(file);
    EXPECT_EQ(bytes.size(), 64000u) << file;
    return bytes;
}

}  // namespace objcmds_test
