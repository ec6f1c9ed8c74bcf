#pragma once
// Script pieces for driving the editor through the headless host, and the bank the tests build
// their expectations from.

#include <cstdint>
#include <string>
#include <vector>

#include "bankfile/bankfile.h"
#include "support/script.h"

namespace files_testing {

using Bytes = std::vector<std::uint8_t>;

using testing_support::Script;
namespace screen = testing_support::editor_screen;

// Past the banner and into the main loop.
inline std::string start() { return Script().key("Space", 100); }
inline std::string save_as(const std::string& name) { return Script().save_as(name, 0, 100); }
inline std::string load(const std::string& name) { return Script().load(name, 0, 100); }
inline std::string quit() { return Script().key("Esc").key("y"); }

// The screen pixel under zoomed-grid cell (row, column), and under the palette swatch of a colour.
inline std::string mouse_on_cell(int row, int column) {
    return Script().mouse(screen::cell_x(column) + 1, screen::cell_y(row) + 2);
}
inline std::string pick_colour(int colour) {
    return Script().mouse(screen::swatch_x(colour), screen::swatch_y(colour)).click("left", 100, 100);
}
inline std::string paint_cell(int row, int column) {
    return mouse_on_cell(row, column) + Script().click("left", 100, 100).text();
}

using bankfile::pixels_at;
using bankfile::record_bytes;
using bankfile::row_bytes;
using bankfile::slots_at;

// A bank as the files hold it, byte images that a test may cut short, laid out as the shared
// model of the files has them, and the map.
struct Bank {
    Bytes inf = bankfile::Bank::fresh().inf_image();
    Bytes dat = bankfile::Bank::fresh().dat_image();
    bankfile::Map map = bankfile::Map::fresh();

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

}  // namespace files_testing
