#include "session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/screen_text.h"

namespace objcmds_test {

namespace fs = std::filesystem;

namespace {

constexpr int record_bytes = 272;
constexpr int row_bytes = 66;

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::int16_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

std::int16_t get16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::int16_t>(in[at] | (in[at + 1] << 8));
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void write_bank(const fs::path& dir, const std::string& name, const Bank& bank) {
    std::ofstream map(dir / (name + ".map"), std::ios::binary);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) map << (y < 50 ? -1 : 0) << '\n';

    std::vector<std::uint8_t> inf(100 * record_bytes);
    for (int k = 0; k < 100; ++k) {
        const Record& r = bank.rec[k];
        const std::size_t at = static_cast<std::size_t>(k) * record_bytes;
        const std::int16_t words[6] = {r.w, r.h, r.n, r.c, r.flag, r.rowflag};
        for (int i = 0; i < 6; ++i) put16(inf, at + 2 * i, words[i]);
        std::copy(r.pix.begin(), r.pix.end(), inf.begin() + static_cast<std::ptrdiff_t>(at + 12));
        std::copy(r.tail.begin(), r.tail.end(), inf.begin() + static_cast<std::ptrdiff_t>(at + 268));
    }
    write_file(dir / (name + ".inf"), inf);

    std::vector<std::uint8_t> dat(10 * row_bytes);
    for (int row = 0; row < 10; ++row) {
        put16(dat, row * row_bytes + 10, 100);
        put16(dat, row * row_bytes + 12, 100);
        put16(dat, row * row_bytes + 22, bank.objcount[row]);
    }
    write_file(dir / (name + ".dat"), dat);
}

Bank read_bank(const testing_support::Run& run, const std::string& name) {
    Bank bank;
    const auto inf = run.file(name + ".inf");
    const auto dat = run.file(name + ".dat");
    EXPECT_EQ(inf.size(), 100u * record_bytes) << name << ".inf";
    EXPECT_EQ(dat.size(), 10u * row_bytes) << name << ".dat";
    if (inf.size() != 100u * record_bytes || dat.size() != 10u * row_bytes) return bank;
    for (int k = 0; k < 100; ++k) {
        Record& r = bank.rec[k];
        const std::size_t at = static_cast<std::size_t>(k) * record_bytes;
        std::int16_t* words[6] = {&r.w, &r.h, &r.n, &r.c, &r.flag, &r.rowflag};
        for (int i = 0; i < 6; ++i) *words[i] = get16(inf, at + 2 * i);
        std::copy_n(inf.begin() + static_cast<std::ptrdiff_t>(at + 12), 256, r.pix.begin());
        std::copy_n(inf.begin() + static_cast<std::ptrdiff_t>(at + 268), 4, r.tail.begin());
    }
    for (int row = 0; row < 10; ++row) bank.objcount[row] = get16(dat, row * row_bytes + 22);
    return bank;
}

Pixels pattern(int seed) {
    Pixels p{};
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
            const int fr = r - dr, fc = c - dc;
            if (fr >= 0 && fr < 16 && fc >= 0 && fc < 16) out[16 * r + c] = p[16 * fr + fc];
        }
    return out;
}

Pixels working_copy(const std::vector<std::uint8_t>& dump) {
    Pixels out{};
    if (dump.size() != 64000) return out;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) out[16 * r + c] = testing_support::pixel(dump, 270 + c, 113 + r);
    return out;
}

Pixels zoomed_grid(const std::vector<std::uint8_t>& dump) {
    Pixels out{};
    if (dump.size() != 64000) return out;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) out[16 * r + c] = testing_support::pixel(dump, 51 + 5 * c, 65 + 5 * r);
    return out;
}

std::string prompt_row(const std::vector<std::uint8_t>& dump) {
    return testing_support::graphics_text(dump, 1, 24, 40);
}

std::string flag_line(const std::vector<std::uint8_t>& dump) {
    return testing_support::graphics_text(dump, 30, 6, 4);
}

Session::Session() { key("Space").wait(60); }

Session& Session::command(const std::string& line, int typed) {
    script_ << line << '\n';
    now_ms_ += typed;
    return *this;
}

Session& Session::key(const std::string& name) { return command("key " + name).wait(40); }

Session& Session::burst(const std::vector<std::string>& names) {
    for (const std::string& name : names) command("key " + name);
    return wait(40);
}

Session& Session::wait(int ms) {
    script_ << "wait " << ms << '\n';
    now_ms_ += ms;
    return *this;
}

Session& Session::until(int ms) { return ms > now_ms_ ? wait(ms - now_ms_) : *this; }

Session& Session::paint(int r, int c) {
    command("mouse " + std::to_string(51 + 5 * c) + ' ' + std::to_string(65 + 5 * r));
    command("press left").wait(40).command("release left");
    // Parked off the grid, so that the cursor box covers nothing the tests read.
    return command("mouse 160 160").wait(40);
}

Session& Session::dump(const std::string& file) { return command("dump " + file); }

Session& Session::save(const std::string& name) {
    key("s");
    command("type " + name, static_cast<int>(name.size()));
    return key("Enter");
}

Session& Session::load(const std::string& name) {
    key("l");
    command("type " + name, static_cast<int>(name.size()));
    return key("Enter");
}

testing_support::Run Session::run(const fs::path& dir) {
    key("Esc").command("key y");
    testing_support::Run run = testing_support::run_script("pixane", script_.str(), dir);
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
    write_bank(dir, "B", bank);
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
