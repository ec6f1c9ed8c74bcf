#include "session.h"

#include <fstream>
#include <sstream>

namespace layout_tests {

namespace {

constexpr int record_bytes = 272;
constexpr int flag_at = 8;
constexpr int shp_at = 12;
constexpr int row_bytes = 66;
constexpr int objcount_at = 22;

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes.at(at) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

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

Bank::Bank() : map(10000, 0), inf(100 * record_bytes, 0), dat(10 * row_bytes, 0) {
    for (int i = 0; i < 5000; ++i) map[i] = -1;
    for (int r = 0; r < 10; ++r) {
        put16(dat, row_bytes * r + 10, 100);
        put16(dat, row_bytes * r + 12, 100);
    }
}

void Bank::use(int number, int flag) {
    const std::size_t base = static_cast<std::size_t>(record_bytes) * number;
    put16(inf, base + flag_at, flag);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) inf.at(base + shp_at + 16 * i + k) = pattern(number, i, k);
}

void Bank::set_word(int number, int at, int value) {
    put16(inf, static_cast<std::size_t>(record_bytes) * number + at, value);
}

void Bank::set_shp_byte(int number, int index, std::uint8_t value) {
    inf.at(static_cast<std::size_t>(record_bytes) * number + shp_at + index) = value;
}

void Bank::set_objcount(int row, int value) { put16(dat, static_cast<std::size_t>(row_bytes) * row + objcount_at, value); }

void write_bank(const std::filesystem::path& dir, std::string_view name, const Bank& bank) {
    const std::string base = (dir / name).string();
    std::ofstream map(base + ".map", std::ios::binary);
    for (int v : bank.map) map << v << '\n';
    std::ofstream(base + ".inf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.inf.data()), static_cast<std::streamsize>(bank.inf.size()));
    std::ofstream(base + ".dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.dat.data()), static_cast<std::streamsize>(bank.dat.size()));
}

testing_support::Run run_loaded(const Bank& bank, const std::string& body) {
    const std::filesystem::path dir = testing_support::fresh_dir();
    write_bank(dir, "T", bank);
    return testing_support::run_script("pixane", start() + load("T") + body, dir);
}

int Saved::flag(int number) const { return get16(inf, static_cast<std::size_t>(record_bytes) * number + flag_at); }

int Saved::objcount(int row) const { return get16(dat, static_cast<std::size_t>(row_bytes) * row + objcount_at); }

std::vector<std::uint8_t> Saved::pixels(int number) const {
    if (inf.size() != 100 * record_bytes) return {};
    const auto first = inf.begin() + record_bytes * number + shp_at;
    return {first, first + 256};
}

std::vector<std::uint8_t> Saved::record(int number) const {
    if (inf.size() != 100 * record_bytes) return {};
    const auto first = inf.begin() + record_bytes * number;
    return {first, first + record_bytes};
}

Saved saved(const testing_support::Run& run, std::string_view name) {
    Saved s;
    const std::string n(name);
    const std::vector<std::uint8_t> text = run.file(n + ".map");
    std::istringstream map(std::string(text.begin(), text.end()));
    for (int v; map >> v;) s.map.push_back(v);
    if (s.map.size() != 10000) s.map.clear();
    s.inf = run.file(n + ".inf");
    s.dat = run.file(n + ".dat");
    return s;
}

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
