#pragma once
// What the layout and clipboard tests share: scripts that drive the editor through the headless
// host, a bank written as the editor's own files for it to load, and the files it saves read back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/run.h"

namespace layout_tests {

// --- scripts --------------------------------------------------------------------------------

// Past the banner, the mouse parked at the bottom right, where the cursor covers only the
// last text row on either screen.
std::string start();
// One key and the time for a pass of the loop to take it.
std::string key(std::string_view name);
std::string keys(std::string_view name, int times);
// A click of `button` ("left" or "right") at screen pixel (x, y); the mouse is parked again.
std::string click(int x, int y, std::string_view button = "left");
// Paints zoomed-grid cell (r, c) of the editor screen with the current colour.
std::string paint_cell(int r, int c);
std::string load(std::string_view name);
std::string save(std::string_view name);
std::string dump(std::string_view file);
std::string quit();

// --- a bank for the editor to load ----------------------------------------------------------

// Pixel (i, k) of object `number` in the banks the tests write: no two objects, and no two
// pixels of one object's line, share a colour.
std::uint8_t pattern(int number, int i, int k);

struct Bank {
    Bank();  // as the editor starts: every object empty, rows 0..49 of the map empty
    // Object `number` filled with its pattern, with this flag (1: holds data).
    void use(int number, int flag = 1);
    // A 16-bit word of object `number`'s record (w at 0, h at 2, ... flag at 8) or a byte of its
    // shp, for what must pass through untouched.
    void set_word(int number, int at, int value);
    void set_shp_byte(int number, int index, std::uint8_t value);
    void set_objcount(int row, int value);
    void set_cell(int x, int y, int value) { map.at(100 * y + x) = value; }

    std::vector<int> map;            // line 100*y + x of NAME.map: layarr[x][y]
    std::vector<std::uint8_t> inf;   // 27200 bytes
    std::vector<std::uint8_t> dat;   // 660 bytes
};

// NAME.map, NAME.inf and NAME.dat in `dir`.
void write_bank(const std::filesystem::path& dir, std::string_view name, const Bank& bank);

// Writes `bank` as T.map, T.inf and T.dat in a fresh directory and runs the editor on: past the
// banner, load T, then `body`.
testing_support::Run run_loaded(const Bank& bank, const std::string& body);

// --- what a save left -----------------------------------------------------------------------

struct Saved {
    std::vector<int> map;  // empty when NAME.map is missing or short
    std::vector<std::uint8_t> inf, dat;

    int cell(int x, int y) const { return map.at(100 * y + x); }
    int flag(int number) const;
    int objcount(int row) const;
    std::vector<std::uint8_t> pixels(int number) const;  // the 256 of shp
    std::vector<std::uint8_t> record(int number) const;  // all 272 bytes
};
Saved saved(const testing_support::Run& run, std::string_view name);

// --- the screen -----------------------------------------------------------------------------

// The 16 x 16 block of a dump whose top-left pixel is (x, y).
std::vector<std::uint8_t> block(const std::vector<std::uint8_t>& dump, int x, int y);
// Object `number` of a test bank, as a 16 x 16 block.
std::vector<std::uint8_t> picture(int number);
std::vector<std::uint8_t> empty_block();

}  // namespace layout_tests
