#pragma once
// Script pieces for driving the editor through the headless host, and the rules of the data
// files that the tests build their expectations from.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace files_testing {

using Bytes = std::vector<std::uint8_t>;

// Past the banner and into the main loop.
inline std::string start() { return "key Space\nwait 100\n"; }
inline std::string save_as(const std::string& name) { return "key s\ntype " + name + "\nkey Enter\nwait 100\n"; }
inline std::string load(const std::string& name) { return "key l\ntype " + name + "\nkey Enter\nwait 100\n"; }
inline std::string quit() { return "key Esc\nkey y\n"; }

// The screen pixel under zoomed-grid cell (row, column), and under the palette swatch of a colour.
inline std::string mouse_on_cell(int row, int column) {
    return "mouse " + std::to_string(5 * (column + 10) + 2) + " " + std::to_string(5 * (row + 13) + 2) + "\n";
}
inline std::string pick_colour(int colour) {
    const int k = colour - 1;
    return "mouse " + std::to_string(5 * (k % 63) + 2) + " " + std::to_string(5 * (k / 63) + 2) +
           "\npress left\nwait 100\nrelease left\nwait 100\n";
}
inline std::string paint_cell(int row, int column) {
    return mouse_on_cell(row, column) + "press left\nwait 100\nrelease left\nwait 100\n";
}

constexpr int record_bytes = 272;
constexpr int pixels_at = 12;  // where a record's pixels start
constexpr int row_bytes = 66;
constexpr int slots_at = 26;  // where a row's ten record addresses start

// A bank as the files hold it: the map as cell values [x][y], the .inf and .dat images.
struct Bank {
    std::vector<int> map = std::vector<int>(100 * 100);  // map[100 * x + y]
    Bytes inf = Bytes(100 * record_bytes);
    Bytes dat = Bytes(10 * row_bytes);

    int& cell(int x, int y) { return map[100 * x + y]; }
    std::int16_t field(const Bytes& image, std::size_t at) const {
        std::int16_t v;
        std::memcpy(&v, image.data() + at, 2);
        return v;
    }
    static void put16(Bytes& image, std::size_t at, int v) {
        image[at] = static_cast<std::uint8_t>(v & 0xFF);
        image[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
};

// The bank right after start-up.
inline Bank fresh_bank() {
    Bank b;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) b.cell(x, y) = y < 50 ? -1 : 0;
    for (int r = 0; r < 10; ++r) {
        Bank::put16(b.dat, row_bytes * r + 10, 100);
        Bank::put16(b.dat, row_bytes * r + 12, 100);
    }
    return b;
}

inline std::string map_file(const Bank& b, const std::string& line_end = "\n") {
    std::string text;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) text += std::to_string(b.map[100 * x + y]) + line_end;
    return text;
}

inline Bytes std_file(const Bank& b) {
    Bytes out;
    for (int k = 0; k < 100; ++k) {
        const auto* pixels = b.inf.data() + record_bytes * k + pixels_at;
        out.insert(out.end(), pixels, pixels + 256);
    }
    return out;
}

// The .dat as the editor writes it: the address bytes of every slot are the record's offset in
// the object block, with segment 0.
inline Bytes dat_with_own_slots(Bytes dat) {
    for (int r = 0; r < 10; ++r)
        for (int s = 0; s < 10; ++s) {
            const std::size_t at = row_bytes * r + slots_at + 4 * s;
            Bank::put16(dat, at, (10 * r + s) * record_bytes);
            Bank::put16(dat, at + 2, 0);
        }
    return dat;
}

inline Bytes as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace files_testing
